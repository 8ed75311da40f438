# Tests a build leaves out (its platform, a missing tool, a flag of the build)
# stay in CTest's list, reported as skipped with their reason:
#
#   vecteur_test_laisse(<name> <reason>...)   (the reason's parts are joined)
#
# registers <name> as a test that prints "Left out: <reason>" (its
# SKIP_REGULAR_EXPRESSION) and leaves the reason in the folder
# VECTEUR_RAISONS. CTest shows nothing of a skipped test's output, so a
# post-test command of the top build folder's CTestCustom.cmake prints every
# reason left there after the tests, then removes them, so that a later run
# without those tests stays quiet. A test that decides for itself to skip
# (windows.suite) leaves its reason there too.
#
# As scripts:
#   cmake -DRAISON=<file> -DTEXTE=<reason> -P VecteurTestLaisse.cmake   (the test)
#   cmake -DDOSSIER=<folder> -DJOURNAL=<LastTest.log> -P VecteurTestLaisse.cmake   (after)
# After the tests, each reason is printed once, with the tests it left out:
# those of the folder, and the GoogleTest cases that skipped themselves
# (GTEST_SKIP() << reason), read from CTest's log of the run.
# A tree whose tests are part of another build's suite (the Windows tree of a
# native build) is given that build's VECTEUR_RAISONS.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(DEFINED RAISON)
        file(WRITE ${RAISON} "${TEXTE}\n")
        message("Left out: ${TEXTE}")
        return()
    endif()
    file(GLOB fichiers ${DOSSIER}/*.txt)
    list(SORT fichiers)
    set(raisons "")
    foreach(fichier IN LISTS fichiers)
        file(READ ${fichier} texte)
        string(STRIP "${texte}" texte)
        string(MD5 cle "${texte}")
        if(NOT DEFINED tests_${cle})
            list(APPEND raisons ${cle})
            set(texte_${cle} "${texte}")
        endif()
        get_filename_component(nom ${fichier} NAME_WLE)
        list(APPEND tests_${cle} ${nom})
        file(REMOVE ${fichier})
    endforeach()
    # CTest writes the log of a run as LastTest.log.tmp, renamed when it ends.
    set(lignes "")
    foreach(journal IN ITEMS "${JOURNAL}.tmp" "${JOURNAL}")
        if(EXISTS "${journal}")
            file(STRINGS ${journal} lignes)
            break()
        endif()
    endforeach()
    set(dans_raison FALSE)
    foreach(ligne IN LISTS lignes)
        string(REPLACE "\r" "" ligne "${ligne}")
        if(ligne MATCHES ": Skipped$")
            set(dans_raison TRUE)
            set(texte "")
        elseif(dans_raison AND ligne MATCHES "^\\[  SKIPPED \\] ([^ ]+)")
            set(nom ${CMAKE_MATCH_1})
            set(dans_raison FALSE)
            string(STRIP "${texte}" texte)
            if(texte STREQUAL "")
                set(texte "(no reason given)")
            endif()
            string(MD5 cle "${texte}")
            if(NOT DEFINED tests_${cle})
                list(APPEND raisons ${cle})
                set(texte_${cle} "${texte}")
            endif()
            list(APPEND tests_${cle} ${nom})
        elseif(dans_raison)
            string(APPEND texte " ${ligne}")
        endif()
    endforeach()
    foreach(cle IN LISTS raisons)
        list(LENGTH tests_${cle} nombre)
        set(ligne "  ")
        set(lignes "")
        foreach(nom IN LISTS tests_${cle})
            string(LENGTH "${ligne} ${nom}" longueur)
            if(longueur GREATER 100 AND NOT ligne STREQUAL "  ")
                string(APPEND lignes "${ligne}\n")
                set(ligne "  ")
            endif()
            string(APPEND ligne " ${nom}")
        endforeach()
        message(NOTICE "Left out (${nombre}): ${texte_${cle}}\n${lignes}${ligne}")
    endforeach()
    return()
endif()

include_guard(GLOBAL)
if(NOT VECTEUR_RAISONS)
    set(VECTEUR_RAISONS ${CMAKE_BINARY_DIR}/tests-laisses)
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/CTestCustom.cmake @ONLY CONTENT
     "set(CTEST_CUSTOM_POST_TEST \"\\\"@CMAKE_COMMAND@\\\" \\\"-DDOSSIER=@VECTEUR_RAISONS@\\\" \\\"-DJOURNAL=@CMAKE_BINARY_DIR@/Testing/Temporary/LastTest.log\\\" -P \\\"@CMAKE_CURRENT_LIST_FILE@\\\"\")\n")

function(vecteur_test_laisse nom)
    string(JOIN "" raison ${ARGN})
    add_test(NAME ${nom} COMMAND ${CMAKE_COMMAND} -DRAISON=${VECTEUR_RAISONS}/${nom}.txt
                                 "-DTEXTE=${raison}" -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
    set_tests_properties(${nom} PROPERTIES SKIP_REGULAR_EXPRESSION "Left out: ")
endfunction()
