# Configures a project that uses Vecteur with -Ofast given in one place, and
# checks that configuration stops with the refusal; the control case, with no
# -Ofast, must configure.
# usage: cmake -DCXX=... -DSOURCE=<project> -DWORK_DIR=... -DATTENDU=refus|accepte
#              [-DENV_NAME=... -DENV_VALUE=...] -P cas.cmake -- <cmake args...>
include(${CMAKE_CURRENT_LIST_DIR}/../arguments.cmake)
if(ENV_NAME)
    set(ENV{${ENV_NAME}} "${ENV_VALUE}")
endif()
set(ENV{CXX} ${CXX})
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK_DIR} ${arguments}
                RESULT_VARIABLE code OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie)
string(FIND "${sortie}" "-Ofast is refused" position)
if(ATTENDU STREQUAL "refus")
    if(code EQUAL 0 OR position EQUAL -1)
        message(FATAL_ERROR "-Ofast was not refused (exit ${code}):\n${sortie}")
    endif()
    message("refused, as it must be")
else()
    if(NOT code EQUAL 0 OR NOT position EQUAL -1)
        message(FATAL_ERROR "the control configuration failed (exit ${code}):\n${sortie}")
    endif()
    message("configured, as it must be")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
