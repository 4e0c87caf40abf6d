# Packs the build as its Debian package into a folder of its own and has lintian look at it: an
# error or a warning fails, the notes (info and pedantic tags) are shown and pass. Without
# lintian (a system that is not Debian's) the check is skipped.
#
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -DAPPSTREAMCLI=<appstreamcli>
#         -DHOMEPAGE=<VARNOKE_HOMEPAGE_URL> -DHARDENED=<bool> -DFORTIFIED=<bool> -P lintian.cmake
#
# HARDENED: the build has the flags of dpkg-buildflags; FORTIFIED: with _FORTIFY_SOURCE too.
find_program(LINTIAN lintian)
if(NOT LINTIAN)
    message("lintian is not installed; the package is not checked (scripts/setup.sh installs it)")
    return()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE result)
file(GLOB package ${WORK_DIR}/*.deb)
list(LENGTH package count)
if(NOT result EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made no package (${result}):\n${out}")
endif()

# lintian ends with 2 where it found a tag of a --fail-on severity, with another status where it
# could not look. The package's own overrides are not taken: the one it may carry is checked
# more narrowly below.
execute_process(COMMAND ${LINTIAN} --display-info --pedantic --no-override
                        --fail-on error,warning ${package}
                OUTPUT_VARIABLE tags ERROR_VARIABLE errors RESULT_VARIABLE result)
message("${tags}${errors}")
if(NOT result EQUAL 0 AND NOT result EQUAL 2)
    message(FATAL_ERROR "lintian could not check the package (${result})")
endif()

# AppStream 1.0 (Debian 13) warns where the metadata names no home page, and lintian passes any
# warning of the AppStream validator on as one of its own (the package overrides it then). A
# build without a home page setting has none by choice, so there the package's tree is
# validated again with that one warning taken as the note it is (as data_metainfo_valid takes
# it); anything else still fails.
set(appstream_tag "(^|\n)W: [^ ]+ appstream-metadata-validation-failed [^\n]*")
if(tags MATCHES "${appstream_tag}" AND HOMEPAGE STREQUAL "")
    execute_process(COMMAND dpkg-deb -x ${package} ${WORK_DIR}/root RESULT_VARIABLE unpacked)
    execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net --explain
                            --override=url-homepage-missing=info ${WORK_DIR}/root
                    OUTPUT_VARIABLE appstream ERROR_VARIABLE appstream RESULT_VARIABLE valid)
    message("AppStream without a home page:\n${appstream}")
    if(unpacked EQUAL 0 AND valid EQUAL 0)
        string(REGEX REPLACE "${appstream_tag}" "" tags "${tags}")
    endif()
endif()

# Debian 12's lintian tells of a program stripped less than Debian strips, or built without
# Debian's hardening, only in notes; the package of a hardened build has none of them.
set(strict_notes binary-has-unneeded-section hardening-no-pie)
if(HARDENED)
    list(APPEND strict_notes hardening-no-relro hardening-no-bindnow)
endif()
if(FORTIFIED)
    list(APPEND strict_notes hardening-no-fortify-functions)
endif()
set(found_notes)
foreach(tag IN LISTS strict_notes)
    if(tags MATCHES "(^|\n)[IP]: [^ ]+ ${tag}[ \n]")
        list(APPEND found_notes ${tag})
    endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
if(tags MATCHES "(^|\n)[EW]: ")
    message(FATAL_ERROR "lintian found errors or warnings in the package")
endif()
if(found_notes)
    list(JOIN found_notes ", " found_notes)
    message(FATAL_ERROR "lintian found the program less hardened or stripped than it is built: "
                        "${found_notes}")
endif()
