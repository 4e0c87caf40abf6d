# Packs the build as its Debian package into a folder of its own and has lintian look at it: an
# error or a warning fails, the notes (info and pedantic tags) are shown and pass. Without
# lintian (a system that is not Debian's) the check is skipped.
#
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -P lintian.cmake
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

execute_process(COMMAND ${LINTIAN} --display-info --pedantic --fail-on error,warning ${package}
                OUTPUT_VARIABLE tags ERROR_VARIABLE errors RESULT_VARIABLE result)
message("${tags}${errors}")
file(REMOVE_RECURSE ${WORK_DIR})
if(NOT result EQUAL 0 OR tags MATCHES "(^|\n)[EW]: ")
    message(FATAL_ERROR "lintian found errors or warnings in the package (${result})")
endif()
