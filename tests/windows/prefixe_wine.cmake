# Checks that a Windows build's Wine prefix is kept while Wine stays the same
# and made afresh when Wine changes, with a stand-in for Wine in a directory of
# the test's own: a `wine` that tells its version and a `wineserver` that does
# nothing. A file in the prefix stands for what Wine put there.
# usage: cmake -DDOSSIER=<scratch directory> -P prefixe_wine.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/VecteurPrefixeWine.cmake)

set(faux ${DOSSIER}/wine)
set(prefixe ${DOSSIER}/wineprefix)
file(REMOVE_RECURSE ${DOSSIER})

function(programme nom contenu)
    file(WRITE ${faux}/${nom} "#!/bin/sh\n${contenu}\n")
    file(CHMOD ${faux}/${nom} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
programme(wine "echo wine-8.0")
programme(wineserver "exit 0")

# (what changes before the check, whether the prefix must then be made afresh)
set(cas
    "first check:afresh"
    "nothing:kept"
    "a 32-bit loader appears beside the others:afresh"
    "nothing:kept"
    "a new version of Wine:afresh"
    "a prefix without the identity, from an older build:afresh"
    "a program that is not Wine's in the same directory:kept")
set(echecs "")
foreach(ligne IN LISTS cas)
    string(REPLACE ":" ";" ligne "${ligne}")
    list(GET ligne 0 changement)
    list(GET ligne 1 attendu)
    if(changement MATCHES "32-bit loader")
        programme(wine-preloader "exit 0")
    elseif(changement MATCHES "new version")
        programme(wine "echo wine-8.1")
    elseif(changement MATCHES "without the identity")
        file(REMOVE ${prefixe}/.vecteur-wine)
    elseif(changement MATCHES "not Wine's")
        programme(autre "exit 0")
    endif()
    vecteur_prefixe_wine(${prefixe} ${faux}/wine)
    if(EXISTS ${prefixe}/drive_c/contenu)
        set(obtenu kept)
    else()
        set(obtenu afresh)
    endif()
    if(NOT EXISTS ${prefixe}/.vecteur-wine)
        list(APPEND echecs "${changement}: no identity left in the prefix")
    elseif(obtenu STREQUAL attendu)
        message(STATUS "${changement}: prefix ${obtenu}")
    else()
        list(APPEND echecs "${changement}: prefix ${obtenu}, want ${attendu}")
    endif()
    file(WRITE ${prefixe}/drive_c/contenu "")
endforeach()
if(echecs)
    list(JOIN echecs "\n" echecs)
    message(FATAL_ERROR "${echecs}")
endif()
