# Fails unless the .exe imports only DLLs that every Windows has: KERNEL32 and
# the C runtime (msvcrt, or the UCRT and its api-ms-win-crt-* forwarders), and
# unless its header states as the oldest Windows it loads on the version VERSION
# the build chose and README names.
# usage: cmake -DOBJDUMP=... -DEXE=... -DVERSION=major.minor -DREADME=... -P imports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE entetes RESULT_VARIABLE code)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed: ${code}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lignes "${entetes}")
if(NOT lignes)
    message(FATAL_ERROR "no import table found in ${EXE}")
endif()
set(refusees "")
foreach(ligne IN LISTS lignes)
    string(REPLACE "DLL Name: " "" dll "${ligne}")
    string(TOLOWER "${dll}" nom)
    message(STATUS "imports ${dll}")
    if(NOT nom MATCHES "^(kernel32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\\.dll$")
        list(APPEND refusees ${dll})
    endif()
endforeach()
if(refusees)
    message(FATAL_ERROR "${EXE} needs DLLs that a plain Windows does not have: ${refusees}")
endif()

# The header: the subsystem version is what Windows checks when it loads the
# program, the operating system version what tools show; both must be VERSION.
set(faux "")
foreach(champ IN ITEMS SubsystemVersion OSystemVersion)
    string(REGEX MATCH "Major${champ}[ \t]+([0-9]+)" _ "${entetes}")
    set(majeure "${CMAKE_MATCH_1}")
    string(REGEX MATCH "Minor${champ}[ \t]+([0-9]+)" _ "${entetes}")
    set(version "${majeure}.${CMAKE_MATCH_1}")
    message(STATUS "${champ} ${version}")
    if(NOT version STREQUAL VERSION)
        list(APPEND faux "${champ} ${version}")
    endif()
endforeach()
if(faux)
    message(FATAL_ERROR "${EXE} states ${faux}, want ${VERSION}")
endif()

# README names that Windows in one phrase: "states Windows <name> (version N.M)".
file(READ ${README} texte)
string(REPLACE "\n" " " texte "${texte}")
string(REGEX MATCH "states Windows [A-Za-z0-9 ]+ \\(version ([0-9]+\\.[0-9]+)\\)" phrase "${texte}")
if(NOT phrase)
    message(FATAL_ERROR "README does not say which Windows the header states (\"states Windows <name> (version N.M)\")")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "README says \"${phrase}\", the header states ${VERSION}")
endif()
message(STATUS "README: ${phrase}")
