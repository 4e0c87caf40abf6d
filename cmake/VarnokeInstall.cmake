# Installing Varnoke as a desktop program, and its Debian package. The executable installs
# itself (src/app); this adds the menu entry, the icon, the AppStream data, the man page, the
# README that the About box opens as its help page, and the System Information entry of the
# machine settings.
include(GNUInstallDirs)
# Folders an install makes are 0755 whatever the installing user's umask (Debian gives users
# 0002): the package's folders are as Debian's policy asks.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(VARNOKE_APP_ID io.github.varnoke.Varnoke)
set(VARNOKE_DATA_DIR ${PROJECT_SOURCE_DIR}/data)

install(FILES ${VARNOKE_DATA_DIR}/${VARNOKE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# "Rename with Varnoke" in the file managers' context menus: a KIO service menu (Dolphin,
# Konqueror), a Nemo action and a file-manager action (PCManFM-Qt, Caja). None of them is an
# application, so none can make Varnoke the default for a type. KIO runs a service menu from
# outside the applications folders only when it is owned by root or executable: a package's
# file is root's, as Debian's own service menus are, with their mode 0644 (an executable one is
# a lintian warning); an install by another user into a prefix of their own makes it executable.
install(FILES ${VARNOKE_DATA_DIR}/actions/varnoke-rename.kio-servicemenu.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus
        RENAME varnoke-rename.desktop)
install(CODE "
    set(servicemenu \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/kio/servicemenus/varnoke-rename.desktop\")
    execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND NOT uid STREQUAL \"0\")
        file(CHMOD \"\${servicemenu}\" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
             GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
")
install(FILES ${VARNOKE_DATA_DIR}/actions/varnoke-rename.nemo_action
        DESTINATION ${CMAKE_INSTALL_DATADIR}/nemo/actions)
install(FILES ${VARNOKE_DATA_DIR}/actions/varnoke-rename.file-manager-action.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/file-manager/actions
        RENAME varnoke-rename.desktop)
# Software centres show the project's home page and a screenshot only from web addresses. The
# project publishes neither at a fixed address of its own, so both are settings for whoever
# publishes a build; left empty, the metadata goes without them rather than name a made-up
# address. The screenshot to publish is docs/screenshot.png.
set(VARNOKE_HOMEPAGE_URL "" CACHE STRING "Home page named in the AppStream metadata (https)")
set(VARNOKE_SCREENSHOT_URL "" CACHE STRING
    "Address of docs/screenshot.png named in the AppStream metadata (https)")
set(VARNOKE_METAINFO_WEB "")
if(VARNOKE_HOMEPAGE_URL)
    string(APPEND VARNOKE_METAINFO_WEB
           "\n  <url type=\"homepage\">${VARNOKE_HOMEPAGE_URL}</url>\n")
endif()
if(VARNOKE_SCREENSHOT_URL)
    string(APPEND VARNOKE_METAINFO_WEB
           "\n  <screenshots>\n    <screenshot type=\"default\">\n"
           "      <caption>Renaming a folder of pictures to a numbered series</caption>\n"
           "      <image>${VARNOKE_SCREENSHOT_URL}</image>\n"
           "    </screenshot>\n  </screenshots>\n")
endif()
set(VARNOKE_METAINFO ${CMAKE_CURRENT_BINARY_DIR}/${VARNOKE_APP_ID}.metainfo.xml)
configure_file(${VARNOKE_DATA_DIR}/${VARNOKE_APP_ID}.metainfo.xml.in ${VARNOKE_METAINFO} @ONLY)
install(FILES ${VARNOKE_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${VARNOKE_DATA_DIR}/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
        FILES_MATCHING PATTERN "*.png" PATTERN "*.svg")

# Man pages are installed compressed, as Debian's policy asks and man reads them.
set(_varnoke_man ${CMAKE_CURRENT_BINARY_DIR}/varnoke.1.gz)
add_custom_command(OUTPUT ${_varnoke_man}
    COMMAND gzip -9 -n -c ${VARNOKE_DATA_DIR}/varnoke.1 > ${_varnoke_man}
    DEPENDS ${VARNOKE_DATA_DIR}/varnoke.1
    COMMENT "Compressing the man page"
    VERBATIM)
add_custom_target(varnoke_manpage ALL DEPENDS ${_varnoke_man})
install(FILES ${_varnoke_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The About box opens share/doc/varnoke/README.md. (CMAKE_INSTALL_DOCDIR would be named after
# the project, with a capital letter.)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${VARNOKE_DATA_DIR}/deb/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/varnoke)
# The README shows it by this relative path.
install(FILES ${PROJECT_SOURCE_DIR}/docs/screenshot.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/varnoke/docs)

install(PROGRAMS ${VARNOKE_DATA_DIR}/update-sysinfo-entry
        DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/varnoke)

# The System Information entry names a program of the machine that Varnoke is installed on, so
# it is written on that machine, never staged: `cmake --install` writes it directly, and the
# package's postinst writes it and its triggers keep it current when a viewer is installed or
# removed. These steps form the "host" component, which the package leaves out. An install
# stays within its prefix: under /usr the file is /etc/xdg/varnoke/machine.reg, where Varnoke
# looks by default; elsewhere Varnoke finds it when XDG_CONFIG_DIRS names its folder.
set(VARNOKE_MACHINE_HIVE "${CMAKE_INSTALL_FULL_SYSCONFDIR}/xdg/varnoke/machine.reg"
    CACHE FILEPATH "Machine settings file that the install points at the System Information viewer")
install(CODE "
    if(NOT \"\$ENV{DESTDIR}\" STREQUAL \"\")
        message(STATUS \"Staged install: the System Information entry is written on the target machine by update-sysinfo-entry\")
    else()
        message(STATUS \"Updating the System Information entry: ${VARNOKE_MACHINE_HIVE}\")
        execute_process(
            COMMAND \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/varnoke/update-sysinfo-entry\"
                    \"${VARNOKE_MACHINE_HIVE}\"
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(WARNING \"The System Information entry could not be written (\${result}); the About box will say that the viewer is unavailable.\")
        endif()
        if(NOT \"${VARNOKE_MACHINE_HIVE}\" STREQUAL \"/etc/xdg/varnoke/machine.reg\")
            get_filename_component(dir \"${VARNOKE_MACHINE_HIVE}\" DIRECTORY)
            get_filename_component(dir \"\${dir}\" DIRECTORY)
            message(STATUS \"Varnoke reads this file when XDG_CONFIG_DIRS names \${dir}\")
        endif()

        # Menus and \"Open With\" read the desktop database, and GTK a stale icon cache before
        # the icons themselves; the package leaves both to Debian's triggers.
        find_program(update_desktop_database update-desktop-database)
        if(update_desktop_database)
            execute_process(COMMAND \${update_desktop_database} -q
                                    \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
        endif()
        set(hicolor \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/icons/hicolor\")
        find_program(gtk_update_icon_cache gtk-update-icon-cache)
        if(gtk_update_icon_cache AND EXISTS \"\${hicolor}/icon-theme.cache\")
            execute_process(COMMAND \${gtk_update_icon_cache} -q -t -f \"\${hicolor}\")
        endif()
    endif()
" COMPONENT host)

# The Debian package: `cmake --build <dir> --target package` makes varnoke_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME varnoke)
set(CPACK_PACKAGE_VENDOR "Varnoke Project")
# Debian asks for a maintainer with a mail address. The project has none that reaches anyone, so
# the address is a setting for whoever publishes a build, like the home page above; the default
# is under .invalid, a domain reserved never to exist (RFC 2606, RFC 6761), so that no mail to a
# made-up address reaches a stranger and anyone can tell at once that nobody answers there.
set(VARNOKE_MAINTAINER "Varnoke Project <maintainers@varnoke.invalid>" CACHE STRING
    "Maintainer of the Debian package: a name and a mail address in angle brackets")
set(CPACK_PACKAGE_CONTACT "${VARNOKE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch renamer for numbered file series")
set(CPACK_PACKAGE_DESCRIPTION "\
Varnoke renames a batch of files in one folder to a common base name
followed by a running number, keeping each file's own extension: a folder
of camera pictures becomes Holiday001.JPG, Holiday002.JPG and so on.
The first number, the step, the padding with zeros, the way a name that is
already taken is settled, and a move into another folder are chosen in its
window. A rename never replaces another file silently.

\"Rename with Varnoke\" in the context menu of Dolphin, Nemo, PCManFM-Qt
and Caja opens Varnoke on the selected files, and it ends after renaming
them.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Stripping leaves the compiler's .comment and .note sections in the program, which nothing
# reads at run time; Debian's own packages go without them. Only a stripped install loses them:
# the program in the build tree, and one installed without --strip, keep all for the debugger.
# The program is where src/app installs it, before this runs.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        set(program \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/$<TARGET_FILE_NAME:varnoke>\")
        execute_process(
            COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note \"\${program}\"
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR \"Stripping \${program} failed: \${result}\")
        endif()
    endif()
")
# Everything but the "host" steps above.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VARNOKE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The same home page as the AppStream metadata; without one the package has no Homepage field.
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VARNOKE_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opening a file with its program and the forum link go through xdg-open; Qt's Wayland support
# is a package of its own (without it Qt runs through XWayland); so are Qt's own translations of
# the standard buttons and dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "hardinfo")

if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBEXECDIR})
    set(VARNOKE_DEB_SYSINFO_SCRIPT ${CMAKE_INSTALL_LIBEXECDIR}/varnoke/update-sysinfo-entry)
else()
    set(VARNOKE_DEB_SYSINFO_SCRIPT
        ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/varnoke/update-sysinfo-entry)
endif()
configure_file(${VARNOKE_DATA_DIR}/deb/postinst.in ${CMAKE_CURRENT_BINARY_DIR}/deb/postinst @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_BINARY_DIR}/deb/postinst
    ${VARNOKE_DATA_DIR}/deb/postrm
    ${VARNOKE_DATA_DIR}/deb/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The package is Debian-native (its version has no Debian revision), so its one changelog is
# share/doc/varnoke/changelog.gz in Debian's format, compressed as dh_compress does it; its
# version is checked against the project's by the data_versions_match test.
set(_varnoke_changelog ${CMAKE_CURRENT_BINARY_DIR}/deb/changelog.gz)
add_custom_command(OUTPUT ${_varnoke_changelog}
    COMMAND gzip -9 -n -c ${VARNOKE_DATA_DIR}/deb/changelog > ${_varnoke_changelog}
    DEPENDS ${VARNOKE_DATA_DIR}/deb/changelog
    COMMENT "Compressing the package's changelog"
    VERBATIM)
add_custom_target(varnoke_deb_changelog ALL DEPENDS ${_varnoke_changelog})
install(FILES ${_varnoke_changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/varnoke)

# AppStream 1.0 (Debian 13) warns where the metadata names no home page, and lintian passes any
# warning of the AppStream validator on as appstream-metadata-validation-failed. A build without
# a home page setting has none by choice, so its package tells lintian that the tag is expected;
# data_deb_lintian checks the package without this override and lets that one warning alone
# pass. AppStream 0.16 (Debian 12) has no such warning, and an unused override would be a note.
find_program(VARNOKE_APPSTREAMCLI appstreamcli)
if(NOT VARNOKE_HOMEPAGE_URL AND VARNOKE_APPSTREAMCLI)
    execute_process(COMMAND ${VARNOKE_APPSTREAMCLI} --version
                    OUTPUT_VARIABLE _varnoke_appstream_version ERROR_QUIET)
    string(REGEX MATCH "[0-9]+\\.[0-9]+(\\.[0-9]+)?" _varnoke_appstream_version
           "${_varnoke_appstream_version}")
    if(_varnoke_appstream_version VERSION_GREATER_EQUAL 1.0)
        set(_varnoke_overrides ${CMAKE_CURRENT_BINARY_DIR}/deb/lintian-overrides)
        file(WRITE ${_varnoke_overrides}
             "# The metadata names no home page: the project publishes none at an address of its\n"
             "# own. AppStream's other checks pass.\n"
             "varnoke: appstream-metadata-validation-failed\n")
        install(FILES ${_varnoke_overrides} DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
                RENAME varnoke)
    endif()
endif()
# And so are the folders the package's tree gets around what is installed (usr/, usr/share/).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

include(CPack)
