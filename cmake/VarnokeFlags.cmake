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

# The sanitizer build also checks bounds and preconditions in the standard library
# (_GLIBCXX_ASSERTIONS) and keeps Qt's Q_ASSERT on in every build type (QT_FORCE_ASSERTS).
if(VARNOKE_SANITIZE)
    set(_varnoke_san -fsanitize=address,undefined -fno-sanitize-recover=undefined
                     -fno-omit-frame-pointer)
    target_compile_options(varnoke_flags INTERFACE ${_varnoke_san})
    target_link_options(varnoke_flags INTERFACE ${_varnoke_san})
    target_compile_definitions(varnoke_flags INTERFACE _GLIBCXX_ASSERTIONS QT_FORCE_ASSERTS)
endif()
