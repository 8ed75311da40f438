# A head start for windows.suite: the native build also builds the Windows
# program and its tests with the windows-x64 presets, beside its own
# compilers, so that the test finds them built. Whatever goes wrong here is
# left for the test to report: this never fails, and keeps its output in
# JOURNAL.
# usage: cmake -DSOURCE_DIR=... -DJOURNAL=<file> -P construction.cmake
set(code 0)
if(NOT EXISTS ${SOURCE_DIR}/build/windows-x64/CMakeCache.txt)
    execute_process(COMMAND ${CMAKE_COMMAND} --preset windows-x64 WORKING_DIRECTORY ${SOURCE_DIR}
                    OUTPUT_FILE ${JOURNAL} ERROR_FILE ${JOURNAL} RESULT_VARIABLE code)
endif()
if(code EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build --preset windows-x64
                    WORKING_DIRECTORY ${SOURCE_DIR}
                    OUTPUT_FILE ${JOURNAL}.build ERROR_FILE ${JOURNAL}.build RESULT_VARIABLE code)
endif()
if(NOT code EQUAL 0)
    message(STATUS "The Windows build failed ('${code}', ${JOURNAL}): windows.suite will say why")
endif()
