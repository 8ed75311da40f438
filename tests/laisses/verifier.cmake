# CTest shows nothing of a skipped test's output: the reasons of the tests a
# build leaves out are printed after the tests (cmake/VecteurTestLaisse.cmake).
# A scratch project leaves out two tests for one reason and one for another,
# and has a GoogleTest-like case that skips itself with its reason; CTest
# runs it twice (the second run must say the same), and its console must give
# each reason once, with its count and its tests.
# usage: cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATEUR=... -P verifier.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/projet)
file(WRITE ${WORK_DIR}/projet/CMakeLists.txt [==[
cmake_minimum_required(VERSION 3.25)
project(laisses NONE)
enable_testing()
include(${VECTEUR}/cmake/VecteurTestLaisse.cmake)
vecteur_test_laisse(sans_outil.a "outil not found: apt-get install outil")
vecteur_test_laisse(sans_outil.b "outil not found: apt-get install outil")
vecteur_test_laisse(ailleurs "not on this machine")
file(WRITE ${CMAKE_BINARY_DIR}/sortie.txt
     "[ RUN      ] Suite.SeSaute\ncas.cpp:12: Skipped\nno terminal here\n[  SKIPPED ] Suite.SeSaute (0 ms)\n")
add_test(NAME Suite.SeSaute COMMAND ${CMAKE_COMMAND} -E cat ${CMAKE_BINARY_DIR}/sortie.txt)
set_tests_properties(Suite.SeSaute PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(NAME passe COMMAND ${CMAKE_COMMAND} -E true)
]==])
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK_DIR}/projet -B ${WORK_DIR}/build -G ${GENERATEUR}
                        -DVECTEUR=${SOURCE_DIR}
                OUTPUT_VARIABLE journal ERROR_VARIABLE journal RESULT_VARIABLE code)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "the scratch project does not configure:\n${journal}")
endif()
set(attendus
    "Left out \\(2\\): outil not found: apt-get install outil\n +sans_outil.a sans_outil.b\n"
    "Left out \\(1\\): not on this machine\n +ailleurs\n"
    "Left out \\(1\\): no terminal here\n +Suite.SeSaute\n")
foreach(passe IN ITEMS premiere seconde)
    execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -j2 WORKING_DIRECTORY ${WORK_DIR}/build
                    OUTPUT_VARIABLE console ERROR_VARIABLE console RESULT_VARIABLE code)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "the ${passe} run failed (${code}):\n${console}")
    endif()
    foreach(attendu IN LISTS attendus)
        if(NOT console MATCHES "${attendu}")
            message(FATAL_ERROR "the ${passe} run's console does not match \"${attendu}\":\n${console}")
        endif()
    endforeach()
    string(REGEX MATCHALL "Left out" fois "${console}")
    list(LENGTH fois nombre)
    if(NOT nombre EQUAL 3)
        message(FATAL_ERROR "the ${passe} run gives ${nombre} reasons, not 3:\n${console}")
    endif()
endforeach()
message(STATUS "console:\n${console}")
