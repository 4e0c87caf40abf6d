# Every target links varnoke_flags: the language level, the warnings and the Qt string rules
# live in one place.
add_library(varnoke_flags INTERFACE)
target_compile_features(varnoke_flags INTERFACE cxx_std_20)
target_compile_options(varnoke_flags INTERFACE -Wall -Wextra -pedantic)
target_compile_definitions(varnoke_flags INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_USE_QSTRINGBUILDER
    VARNOKE_VERSION="${PROJECT_VERSION}")

if(VARNOKE_WERROR)
    target_compile_options(varnoke_flags INTERFACE -Werror)
endif()

# The sanitizer builds also check bounds and preconditions in the standard library
# (_GLIBCXX_ASSERTIONS) and keep Qt's Q_ASSERT on in every build type (QT_FORCE_ASSERTS).
# VARNOKE_SANITIZE=thread is the ThreadSanitizer build, at -O1 as the sanitizer's documentation
# advises for a bearable speed. scripts/build.sh builds it with g++: the runtime of clang 14
# fails a check of its own in its clone interceptor at every QProcess start, where g++'s needs
# only the preload of scripts/tsan/vforkclone.cpp.
if(VARNOKE_SANITIZE STREQUAL "thread")
    set(_varnoke_san -fsanitize=thread -fno-omit-frame-pointer)
    target_compile_options(varnoke_flags INTERFACE ${_varnoke_san} -O1)
    target_link_options(varnoke_flags INTERFACE ${_varnoke_san})
    target_compile_definitions(varnoke_flags INTERFACE _GLIBCXX_ASSERTIONS QT_FORCE_ASSERTS)
elseif(VARNOKE_SANITIZE)
    set(_varnoke_san -fsanitize=address,undefined -fno-sanitize-recover=undefined
                     -fno-omit-frame-pointer)
    target_compile_options(varnoke_flags INTERFACE ${_varnoke_san})
    target_link_options(varnoke_flags INTERFACE ${_varnoke_san})
    target_compile_definitions(varnoke_flags INTERFACE _GLIBCXX_ASSERTIONS QT_FORCE_ASSERTS)
endif()

# Builds are hardened as Debian hardens its packages, with the flags that dpkg-buildflags gives
# where it is installed: every hardening feature on unless DEB_BUILD_MAINT_OPTIONS says
# otherwise, so that bindnow (-z now) is among them. The build type keeps the choice of
# optimization and debug information, and the sources keep their paths for the debugger, so
# -O, -g and the prefix maps are left out. _FORTIFY_SOURCE works only on optimized code (glibc
# warns without it), so it goes to the optimized build types alone. The sanitizer and fuzz
# builds go without: the sanitizers check more than these flags, and the fortified wrappers
# would take calls out of AddressSanitizer's sight.
option(VARNOKE_HARDENING "Build with the hardening flags of dpkg-buildflags where it is installed"
       ON)
if(VARNOKE_HARDENING AND NOT VARNOKE_SANITIZE)
    find_program(VARNOKE_DPKG_BUILDFLAGS dpkg-buildflags)
    if(VARNOKE_DPKG_BUILDFLAGS)
        set(_varnoke_maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
        if(_varnoke_maint_options STREQUAL "")
            set(_varnoke_maint_options hardening=+all)
        endif()
        foreach(_varnoke_kind CPPFLAGS CXXFLAGS LDFLAGS)
            execute_process(
                COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${_varnoke_maint_options}
                        ${VARNOKE_DPKG_BUILDFLAGS} --get ${_varnoke_kind}
                OUTPUT_VARIABLE _varnoke_out OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE _varnoke_result)
            if(NOT _varnoke_result EQUAL 0)
                message(FATAL_ERROR "dpkg-buildflags --get ${_varnoke_kind} failed: ${_varnoke_result}")
            endif()
            separate_arguments(_varnoke_out UNIX_COMMAND "${_varnoke_out}")
            list(FILTER _varnoke_out EXCLUDE REGEX "^-(O.*|g.*|f(file|debug|macro)-prefix-map=.*)$")
            set(_varnoke_${_varnoke_kind} ${_varnoke_out})
        endforeach()
        set(_varnoke_fortify ${_varnoke_CPPFLAGS})
        list(FILTER _varnoke_fortify INCLUDE REGEX "^-D_FORTIFY_SOURCE(=.*)?$")
        list(FILTER _varnoke_CPPFLAGS EXCLUDE REGEX "^-D_FORTIFY_SOURCE(=.*)?$")
        target_compile_options(varnoke_flags INTERFACE ${_varnoke_CPPFLAGS} ${_varnoke_CXXFLAGS}
            "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${_varnoke_fortify}>")
        target_link_options(varnoke_flags INTERFACE ${_varnoke_LDFLAGS})
        list(JOIN _varnoke_CPPFLAGS " " _varnoke_shown_cpp)
        list(JOIN _varnoke_CXXFLAGS " " _varnoke_shown_cxx)
        list(JOIN _varnoke_LDFLAGS " " _varnoke_shown_ld)
        message(STATUS "Hardening from dpkg-buildflags: ${_varnoke_shown_cpp} ${_varnoke_shown_cxx}"
                       " ${_varnoke_shown_ld}; ${_varnoke_fortify} where optimized")
    else()
        message(STATUS "dpkg-buildflags is not installed: no hardening flags beyond the compiler's own")
    endif()
endif()
