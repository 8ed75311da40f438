# The GoogleTest cases of one program run in one start of it, each case still
# one CTest test of its own (vecteur_tests_google in VecteurGoogleTest.cmake):
# for an emulator whose every start costs more than the program's tests (Wine).
#
# At build time, the list of the cases, written by the program itself:
#   cmake -DMODE=lister -DLISTE=... -DDISQUE=... -P <this file> -- <emulator> <program>
# At test time, CTest reads the tests from this file (TEST_INCLUDE_FILES):
#   -DCMAKE= -DLISTE= -DRAPPORT= -DSORTIE= -DCIBLE= -DPREFIXE= -DEMULATEUR= -DPROGRAMME= -DDISQUE=
#     one test CIBLE that runs the program once, and one test per case,
#     PREFIXE<suite>.<case>, that requires it and reads the case's result;
# then each test runs this file as a script:
#   cmake -DMODE=lancer -DRAPPORT=... -DSORTIE=... -DDISQUE=... -P <this file> -- <emulator> <program>
#     runs every case, keeps the JSON report and the output; fails only when
#     the program left no report (it crashed, or was killed);
#   cmake -DMODE=lire -DRAPPORT=... -DSORTIE=... -DSUITE=... -DCAS=... -P <this file>
#     prints that case's output, then passes, fails, or prints "[  SKIPPED ]"
#     (its tests' SKIP_REGULAR_EXPRESSION) as the case did.
# DISQUE is put before the program's own paths: Z: under Wine, the drive of
# the Unix root.

if(MODE STREQUAL "lister")
    include(${CMAKE_CURRENT_LIST_DIR}/VecteurArguments.cmake)
    file(REMOVE ${LISTE})
    # Output to a file: a Wine server the program starts outlives it, and
    # would keep a pipe open until it ends.
    execute_process(COMMAND ${arguments} --gtest_list_tests --gtest_output=json:${DISQUE}${LISTE}
                    OUTPUT_FILE ${LISTE}.txt ERROR_FILE ${LISTE}.txt RESULT_VARIABLE code)
    if(NOT code EQUAL 0 OR NOT EXISTS ${LISTE})
        message(FATAL_ERROR "${arguments} --gtest_list_tests failed ('${code}')")
    endif()
    return()
endif()

if(MODE STREQUAL "lancer")
    include(${CMAKE_CURRENT_LIST_DIR}/VecteurArguments.cmake)
    file(REMOVE ${RAPPORT} ${SORTIE})
    execute_process(COMMAND ${arguments} --gtest_output=json:${DISQUE}${RAPPORT}
                    OUTPUT_FILE ${SORTIE} ERROR_FILE ${SORTIE}.err RESULT_VARIABLE code)
    file(READ ${SORTIE} sortie)
    file(READ ${SORTIE}.err erreurs)
    message("${sortie}${erreurs}")
    if(NOT EXISTS ${RAPPORT})
        message(FATAL_ERROR "the program ended ('${code}') without writing its report")
    endif()
    return()
endif()

if(MODE STREQUAL "lire")
    file(READ ${RAPPORT} rapport)
    set(resultat "")
    string(JSON suites LENGTH "${rapport}" testsuites)
    math(EXPR derniere "${suites} - 1")
    foreach(i RANGE ${derniere})
        string(JSON nom GET "${rapport}" testsuites ${i} name)
        if(NOT nom STREQUAL SUITE)
            continue()
        endif()
        string(JSON nombre LENGTH "${rapport}" testsuites ${i} testsuite)
        math(EXPR dernier "${nombre} - 1")
        foreach(j RANGE ${dernier})
            string(JSON nom GET "${rapport}" testsuites ${i} testsuite ${j} name)
            if(nom STREQUAL CAS)
                string(JSON resultat GET "${rapport}" testsuites ${i} testsuite ${j} result)
                # ERROR_VARIABLE is NOTFOUND when the case has a list of failures.
                string(JSON echecs ERROR_VARIABLE pas_de_liste
                       LENGTH "${rapport}" testsuites ${i} testsuite ${j} failures)
                break()
            endif()
        endforeach()
    endforeach()
    # The case's own lines of the output, from its RUN line to its result line.
    file(READ ${SORTIE} sortie)
    string(REPLACE "\r" "" sortie "${sortie}")
    set(texte "")
    string(FIND "${sortie}" "[ RUN      ] ${SUITE}.${CAS}\n" debut)
    if(debut GREATER -1)
        string(SUBSTRING "${sortie}" ${debut} -1 texte)
        set(fin -1)
        foreach(etat IN ITEMS "       OK " "  FAILED  " "  SKIPPED ")
            string(FIND "${texte}" "\n[${etat}] ${SUITE}.${CAS}" ou)
            if(ou GREATER -1 AND (fin EQUAL -1 OR ou LESS fin))
                set(fin ${ou})
            endif()
        endforeach()
        if(fin GREATER -1)
            string(SUBSTRING "${texte}" ${fin} -1 reste)
            string(SUBSTRING "${reste}" 1 -1 reste)
            string(FIND "${reste}" "\n" ligne)
            math(EXPR fin "${fin} + 1 + ${ligne}")
            string(SUBSTRING "${texte}" 0 ${fin} texte)
        endif()
    endif()
    message("${texte}")
    if(resultat STREQUAL "")
        message(FATAL_ERROR "${SUITE}.${CAS} is not in the program's report")
    elseif(pas_de_liste STREQUAL "NOTFOUND" OR NOT resultat MATCHES "^(COMPLETED|SKIPPED)$")
        message(FATAL_ERROR "${SUITE}.${CAS} failed (${resultat})")
    elseif(resultat STREQUAL "SKIPPED" AND NOT texte MATCHES "\\[  SKIPPED \\]")
        message("[  SKIPPED ] ${SUITE}.${CAS}")
    endif()
    return()
endif()

# Read by CTest: the tests of one program.
if(NOT EXISTS ${LISTE})
    add_test(${CIBLE}_NOT_BUILT ${CIBLE}_NOT_BUILT)
    return()
endif()
set(script ${CMAKE_CURRENT_LIST_FILE})
add_test(${CIBLE} ${CMAKE} -DMODE=lancer -DRAPPORT=${RAPPORT} -DSORTIE=${SORTIE} -DDISQUE=${DISQUE}
         -P ${script} -- ${EMULATEUR} ${PROGRAMME})
set_tests_properties(${CIBLE} PROPERTIES FIXTURES_SETUP ${CIBLE}.lancement TIMEOUT 600)
file(READ ${LISTE} liste)
string(JSON suites LENGTH "${liste}" testsuites)
math(EXPR derniere "${suites} - 1")
foreach(i RANGE ${derniere})
    string(JSON suite GET "${liste}" testsuites ${i} name)
    string(JSON nombre LENGTH "${liste}" testsuites ${i} testsuite)
    math(EXPR dernier "${nombre} - 1")
    foreach(j RANGE ${dernier})
        string(JSON cas GET "${liste}" testsuites ${i} testsuite ${j} name)
        set(test "${PREFIXE}${suite}.${cas}")
        add_test("${test}" ${CMAKE} -DMODE=lire -DRAPPORT=${RAPPORT} -DSORTIE=${SORTIE}
                 "-DSUITE=${suite}" "-DCAS=${cas}" -P ${script})
        set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED ${CIBLE}.lancement
                             SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
        if(suite MATCHES "^DISABLED_|/DISABLED_" OR cas MATCHES "^DISABLED_")
            set_tests_properties("${test}" PROPERTIES DISABLED TRUE)
        endif()
    endforeach()
endforeach()
