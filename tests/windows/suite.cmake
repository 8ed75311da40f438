# Cross-builds the Windows program with the windows-x64 presets and runs its
# tests under Wine, as one test of the native suite. Without mingw-w64 or Wine
# the Windows tests are skipped with a message that says what to install; in
# CI (CI set in the environment) that is a failure instead.
# What is left out, and why, also goes to the file RAISON, which the native
# suite prints after its tests (suite_native.cmake).
# usage: cmake -DSOURCE_DIR=... [-DRAISON=<file>] -P suite.cmake
if(RAISON)
    file(REMOVE ${RAISON})
endif()
function(laisser texte)
    message("${texte}")
    if(RAISON)
        file(APPEND ${RAISON} "${texte}\n")
    endif()
endfunction()
set(manque "")
find_program(MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
if(NOT MINGW_CXX)
    list(APPEND manque g++-mingw-w64-x86-64-posix)
endif()
find_program(WINE NAMES wine wine64)
if(NOT WINE)
    list(APPEND manque wine wine64)
endif()
find_program(PYTHON NAMES python3)
if(NOT PYTHON)
    list(APPEND manque python3)
endif()
# The console window test also needs a virtual X display and a way to type
# into it. Without them only that test is left out, except in CI.
set(fenetre "")
foreach(outil IN ITEMS xvfb-run:xvfb xauth:xauth xdotool:xdotool)
    string(REPLACE ":" ";" outil "${outil}")
    list(GET outil 0 programme)
    list(GET outil 1 paquet)
    find_program(outil_${programme} ${programme})
    if(NOT outil_${programme})
        list(APPEND fenetre ${paquet})
    endif()
endforeach()
if(fenetre)
    if("$ENV{CI}" STREQUAL "" OR "$ENV{CI}" STREQUAL "false")
        list(JOIN fenetre " " paquets)
        laisser("The Windows console window test is left out: install ${paquets}")
    else()
        list(APPEND manque ${fenetre})
    endif()
endif()
if(manque)
    list(JOIN manque " " paquets)
    set(installer "install ${paquets} (Debian/Ubuntu, as root: apt-get install ${paquets})")
    if("$ENV{CI}" STREQUAL "" OR "$ENV{CI}" STREQUAL "false")
        laisser("Windows tests skipped: ${installer}")
        return()
    endif()
    message(FATAL_ERROR "The Windows tests must run in CI but cannot: ${installer}")
endif()

# The test preset writes its JUnit report there: no report from an earlier run
# may stand for this one.
file(REMOVE ${SOURCE_DIR}/build/windows-x64/tests-windows.xml)
execute_process(COMMAND ${CMAKE_COMMAND} --workflow --preset windows-x64
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE code)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "the Windows build or its tests failed (${code})")
endif()
