# Without mingw-w64, Wine or Python the native suite skips the Windows tests,
# and the console must say which packages to install, though CTest shows
# nothing of a skipped test's output. A scratch project registers
# windows.suite as the native suite does; CTest runs it with a PATH that holds
# none of those tools, and CI unset, as on a developer's machine.
# usage: cmake -DSOURCE_DIR=... -DWORK_DIR=... -P message_saut.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/vide ${WORK_DIR}/projet)
file(WRITE ${WORK_DIR}/projet/CMakeLists.txt
     "cmake_minimum_required(VERSION 3.25)\n"
     "project(message_saut NONE)\n"
     "enable_testing()\n"
     "include(\"${SOURCE_DIR}/tests/windows/suite_native.cmake\")\n"
     "vecteur_suite_windows(\"${SOURCE_DIR}\")\n")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK_DIR}/projet -B ${WORK_DIR}/build
                OUTPUT_VARIABLE journal ERROR_VARIABLE journal RESULT_VARIABLE code)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "the scratch project does not configure:\n${journal}")
endif()

set(attendu "install g++-mingw-w64-x86-64-posix wine wine64 python3")
foreach(passe IN ITEMS premiere seconde)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=CI PATH=${WORK_DIR}/vide
                            ${CMAKE_CTEST_COMMAND}
                    WORKING_DIRECTORY ${WORK_DIR}/build
                    OUTPUT_VARIABLE console ERROR_VARIABLE console RESULT_VARIABLE code)
    if(NOT code EQUAL 0 OR NOT console MATCHES "windows\\.suite[ .]*\\*\\*\\*Skipped")
        message(FATAL_ERROR "windows.suite was not skipped (${code}):\n${console}")
    endif()
    string(FIND "${console}" "Windows tests skipped: ${attendu}" ou)
    if(ou EQUAL -1)
        message(FATAL_ERROR "the console does not say \"${attendu}\":\n${console}")
    endif()
endforeach()
message(STATUS "console of the skipped suite:\n${console}")
