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
#   cmake -DDOSSIER=<folder> -P VecteurTestLaisse.cmake                 (after the tests)
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(DEFINED RAISON)
        file(WRITE ${RAISON} "${TEXTE}\n")
        message("Left out: ${TEXTE}")
    else()
        file(GLOB raisons ${DOSSIER}/*.txt)
        list(SORT raisons)
        foreach(raison IN LISTS raisons)
            file(READ ${raison} texte)
            string(STRIP "${texte}" texte)
            get_filename_component(nom ${raison} NAME_WLE)
            message(NOTICE "${nom}: ${texte}")
            file(REMOVE ${raison})
        endforeach()
    endif()
    return()
endif()

include_guard(GLOBAL)
set(VECTEUR_RAISONS ${CMAKE_BINARY_DIR}/tests-laisses)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/CTestCustom.cmake @ONLY CONTENT
     "set(CTEST_CUSTOM_POST_TEST \"\\\"@CMAKE_COMMAND@\\\" \\\"-DDOSSIER=@VECTEUR_RAISONS@\\\" -P \\\"@CMAKE_CURRENT_LIST_FILE@\\\"\")\n")

function(vecteur_test_laisse nom)
    string(JOIN "" raison ${ARGN})
    add_test(NAME ${nom} COMMAND ${CMAKE_COMMAND} -DRAISON=${VECTEUR_RAISONS}/${nom}.txt
                                 "-DTEXTE=${raison}" -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
    set_tests_properties(${nom} PROPERTIES SKIP_REGULAR_EXPRESSION "Left out: ")
endfunction()
