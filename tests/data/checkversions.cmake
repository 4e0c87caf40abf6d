# The man page and the AppStream releases name the version that the project builds.
file(READ ${DATA_DIR}/varnoke.1 man)
if(NOT man MATCHES "\\.TH VARNOKE 1 \"[0-9-]+\" \"Varnoke ${VERSION}\"")
    message(FATAL_ERROR "varnoke.1: the .TH line does not name Varnoke ${VERSION}")
endif()

file(READ ${METAINFO} metainfo)
if(NOT metainfo MATCHES "<releases>[ \n]*<release version=\"${VERSION}\"")
    message(FATAL_ERROR "${METAINFO}: the newest release is not ${VERSION}")
endif()
