# A release on a copy of the tree, as HACKING.md's steps make it: the header's
# version raised, then each changelog given its entry. A configure must stop
# until both changelogs start with the new version, naming each one still
# without it, and go through once both do.
# usage: cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -DGENERATEUR=... -P version.cmake
file(REMOVE_RECURSE ${WORK_DIR})
set(copie ${WORK_DIR}/source)
file(MAKE_DIRECTORY ${copie})
file(COPY ${SOURCE_DIR}/CMakeLists.txt ${SOURCE_DIR}/LICENSE ${SOURCE_DIR}/CHANGELOG.md ${SOURCE_DIR}/cmake
          ${SOURCE_DIR}/vecteur ${SOURCE_DIR}/paquets DESTINATION ${copie})

include(${copie}/vecteur/cmake/VecteurVersion.cmake)
string(REPLACE "." ";" parties ${VECTEUR_VERSION})
list(GET parties 0 majeure)
list(GET parties 1 mineure)
list(GET parties 2 correctif)
math(EXPR suivant "${correctif} + 1")
set(nouvelle ${majeure}.${mineure}.${suivant})

# configurer(NAME EXPECTED MESSAGES...): configures the copy for /usr, as the
# Debian packages are; EXPECTED is "ok" or "refused", and a refusal must show
# each of MESSAGES, a configure that goes through none of them.
function(configurer nom attendu)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${copie} -B ${WORK_DIR}/${nom} -G ${GENERATEUR}
                            -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_INSTALL_PREFIX=/usr
                            -DVECTEUR_BUILD_TESTS=OFF -DVECTEUR_BUILD_DEMO=OFF
                    RESULT_VARIABLE code OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie)
    string(REGEX REPLACE "[ \n]+" " " texte "${sortie}")
    if(attendu STREQUAL "ok")
        if(NOT code EQUAL 0)
            message(FATAL_ERROR "${nom}: configure failed, want it to go through:\n${sortie}")
        endif()
        message("${nom}: configured")
        return()
    endif()
    if(code EQUAL 0)
        message(FATAL_ERROR "${nom}: configured, want a refusal:\n${sortie}")
    endif()
    foreach(attente IN LISTS ARGN)
        string(FIND "${texte}" "${attente}" i)
        if(i LESS 0)
            message(FATAL_ERROR "${nom}: refused, but without \"${attente}\":\n${sortie}")
        endif()
    endforeach()
    foreach(fichier "CHANGELOG.md's newest entry" "paquets/changelog starts with")
        string(FIND "${texte}" "${fichier}" i)
        list(FIND ARGN "${fichier}" attendu_ici)
        if(i GREATER_EQUAL 0 AND attendu_ici LESS 0)
            message(FATAL_ERROR "${nom}: refused, also naming ${fichier}, which has its entry:\n${sortie}")
        endif()
    endforeach()
    message("${nom}: refused: ${ARGN}")
endfunction()

# remplacer(FILE FROM TO): FROM, which must be in FILE, replaced by TO.
function(remplacer fichier de vers)
    file(READ ${copie}/${fichier} texte)
    string(FIND "${texte}" "${de}" i)
    if(i LESS 0)
        message(FATAL_ERROR "${fichier} holds no '${de}'")
    endif()
    string(REPLACE "${de}" "${vers}" texte "${texte}")
    file(WRITE ${copie}/${fichier} "${texte}")
endfunction()

configurer(tel-quel ok)
remplacer(vecteur/include/vecteur/vecteur.h "#define VECTEUR_VERSION_PATCH ${correctif}\n"
          "#define VECTEUR_VERSION_PATCH ${suivant}\n")
configurer(version-relevee refused "CHANGELOG.md's newest entry" "add an entry '## ${nouvelle}'"
           "paquets/changelog starts with" "'vecteur (${nouvelle}) ...'")
remplacer(CHANGELOG.md "\n## ${VECTEUR_VERSION}\n" "\n## ${nouvelle}\n\nA release.\n\n## ${VECTEUR_VERSION}\n")
configurer(changelog-md refused "paquets/changelog starts with" "'vecteur (${nouvelle}) ...'")
file(READ ${copie}/paquets/changelog debian)
file(WRITE ${copie}/paquets/changelog "vecteur (${nouvelle}) unstable; urgency=medium\n\n  * A release.\n\n"
           " -- Vecteur maintainers <m@example.org>  Fri, 01 Jan 2027 00:00:00 +0000\n\n${debian}")
configurer(deux-changelogs ok)
# Only its version: an entry for a version the header's only resembles is not it.
remplacer(CHANGELOG.md "\n## ${nouvelle}\n" "\n## ${majeure}x${mineure}x${suivant}\n")
configurer(version-ressemblante refused "CHANGELOG.md's newest entry")
