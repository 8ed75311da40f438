# After the tests: prints what the Windows suite left out and why, if it left a
# reason, then removes it so that a later run without that test stays quiet.
# usage: cmake -DRAISON=<file> -P raison.cmake
if(EXISTS ${RAISON})
    file(READ ${RAISON} texte)
    string(STRIP "${texte}" texte)
    message(NOTICE "${texte}")
    file(REMOVE ${RAISON})
endif()
