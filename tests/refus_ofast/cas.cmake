# Configures a project that uses Vecteur with an option given in one place,
# and checks that configuration stops with the refusal, naming the option and
# where it was given; a control case must configure.
# usage: cmake -DCXX=... -DSOURCE=<project> -DWORK_DIR=... -DATTENDU=refus|accepte
#              [-DOPTION=... -DOU=<where, as the message says>]
#              [-DENV_NAME=... -DENV_VALUE=...] -P cas.cmake -- <cmake args...>
include(${CMAKE_CURRENT_LIST_DIR}/../arguments.cmake)
if(ENV_NAME)
    set(ENV{${ENV_NAME}} "${ENV_VALUE}")
endif()
set(ENV{CXX} ${CXX})
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK_DIR} ${arguments}
                RESULT_VARIABLE code OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie)
string(FIND "${sortie}" "vecteur: refused" trouve)
if(ATTENDU STREQUAL "refus")
    string(FIND "${sortie}" "  ${OPTION} in ${OU}" nomme)
    if(code EQUAL 0 OR trouve EQUAL -1)
        message(FATAL_ERROR "${OPTION} was not refused (exit ${code}):\n${sortie}")
    elseif(nomme EQUAL -1)
        message(FATAL_ERROR "refused, but the message does not say '${OPTION} in ${OU}':\n"
                            "${sortie}")
    endif()
    message("refused, as it must be: ${OPTION} in ${OU}")
else()
    if(NOT code EQUAL 0 OR NOT trouve EQUAL -1)
        message(FATAL_ERROR "the control configuration failed (exit ${code}):\n${sortie}")
    endif()
    message("configured, as it must be")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
