# Builds this project for 32-bit x86 the way a -m32 build on a 64-bit x86
# machine does, without a toolchain file, so that CMake takes the machine's
# processor (x86_64) for the target's, then builds and runs the tests built
# without the target's options. Only the pointer size says that the code is
# 32-bit there: a platform test that reads the processor alone leaves those
# tests out, or builds them without SSE arithmetic, which the header refuses.
# usage: cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -DCC=... -DGENERATEUR=...
#              -P sur_hote_64.cmake -- <command that runs 32-bit x86 programs...>
# The build folder stays from one run to the next, so that a run with nothing
# changed builds nothing; only a folder made with another generator, which
# CMake cannot reuse, is made afresh.
include(${CMAKE_CURRENT_LIST_DIR}/../arguments.cmake)

if(EXISTS ${WORK_DIR}/CMakeCache.txt)
    file(STRINGS ${WORK_DIR}/CMakeCache.txt generateur_precedent REGEX "^CMAKE_GENERATOR:INTERNAL=")
    if(NOT generateur_precedent STREQUAL "CMAKE_GENERATOR:INTERNAL=${GENERATEUR}")
        file(REMOVE_RECURSE ${WORK_DIR})
    endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATEUR}
                        -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${CC}
                        -DCMAKE_BUILD_TYPE=Release -DVECTEUR_BUILD_DEMO=OFF
                        -DVECTEUR_TEST_WINDOWS=OFF -DVECTEUR_TEST_X86_32=OFF
                RESULT_VARIABLE code OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "configuration failed (${code}):\n${sortie}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR} --target vecteur_tests_sans_options
                RESULT_VARIABLE code OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "vecteur_tests_sans_options did not build (${code}):\n${sortie}")
endif()
execute_process(COMMAND ${arguments} ${WORK_DIR}/tests/vecteur_tests_sans_options --gtest_brief=1
                RESULT_VARIABLE code)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "vecteur_tests_sans_options failed (${code})")
endif()
