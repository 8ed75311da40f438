# Vecteur's version, read by the project and by vecteur/ when it is used alone.
# The header states it, as the macros a consumer's code can test, so that the
# two files copied flat carry it too; CMake reads it from there.
set(vecteur_entete ${CMAKE_CURRENT_LIST_DIR}/../include/vecteur/vecteur.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vecteur_entete})
file(STRINGS ${vecteur_entete} vecteur_lignes_version
     REGEX "^#define VECTEUR_VERSION_(MAJOR|MINOR|PATCH) ")
set(VECTEUR_VERSION "")
foreach(partie MAJOR MINOR PATCH)
    set(nombre "")
    foreach(ligne IN LISTS vecteur_lignes_version)
        if(ligne MATCHES "^#define VECTEUR_VERSION_${partie} ([0-9]+)$")
            list(APPEND nombre ${CMAKE_MATCH_1})
        endif()
    endforeach()
    list(LENGTH nombre n)
    if(NOT n EQUAL 1)
        message(FATAL_ERROR "vecteur/include/vecteur/vecteur.h must define VECTEUR_VERSION_${partie} "
                            "once, as a number")
    endif()
    list(APPEND VECTEUR_VERSION ${nombre})
endforeach()
list(JOIN VECTEUR_VERSION . VECTEUR_VERSION)
