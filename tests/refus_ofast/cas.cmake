# Configures and builds a project that uses Vecteur with an option given in
# one place, and checks what must come of it:
#  - lien: the build stops at a link with Vecteur's refusal, whose message
#    holds each of MESSAGE's parts (separated by |);
#  - entete: the build stops at a compile, on the header's refusal;
#  - accepte: the build ends, its output holds each of MESSAGE's parts, and
#    each of PROGRAMMES (| between them) runs and returns 0: Vecteur's
#    results are exact in it, a subnormal included.
# usage: cmake -DCXX=... -DSOURCE=<project> -DWORK_DIR=... -DATTENDU=...
#              [-DCIBLE=<target>] [-DCONFIG=<configuration>] [-DMESSAGE=...]
#              [-DPROGRAMMES=...]
#              [-DENV_NAME=... -DENV_VALUE=...] -P cas.cmake -- <cmake args...>
include(${CMAKE_CURRENT_LIST_DIR}/../arguments.cmake)
set(ENV{CXX} ${CXX})
if(ENV_NAME)
    set(ENV{${ENV_NAME}} "${ENV_VALUE}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK_DIR} ${arguments}
                RESULT_VARIABLE code OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "the configuration failed (exit ${code}):\n${sortie}")
endif()
set(cible "")
if(CIBLE)
    set(cible --target ${CIBLE})
endif()
if(CONFIG)
    list(APPEND cible --config ${CONFIG})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR} ${cible}
                RESULT_VARIABLE code OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie)
string(FIND "${sortie}" "vecteur: refused" refus)
# Fails unless `texte` holds each of MESSAGE's parts; `quoi` names it.
function(exiger_parties texte quoi)
    string(REPLACE "|" ";" parts "${MESSAGE}")
    foreach(part IN LISTS parts)
        string(FIND "${texte}" "${part}" trouve)
        if(trouve EQUAL -1)
            message(FATAL_ERROR "${quoi} does not say '${part}':\n${sortie}")
        endif()
    endforeach()
endfunction()
if(ATTENDU STREQUAL "lien")
    if(code EQUAL 0 OR refus EQUAL -1)
        message(FATAL_ERROR "the link was not refused (exit ${code}):\n${sortie}")
    endif()
    # The message's lines are wrapped: compare with its words.
    string(REGEX REPLACE "[ \n]+" " " texte "${sortie}")
    exiger_parties("${texte}" "refused, but the message")
    message("refused at the link, as it must be: ${MESSAGE}")
elseif(ATTENDU STREQUAL "entete")
    if(code EQUAL 0 OR NOT sortie MATCHES "vecteur/vecteur\\.h:[0-9:]+ (fatal )?error")
        message(FATAL_ERROR "the header did not refuse the compile (exit ${code}):\n${sortie}")
    endif()
    message("refused by the header, as it must be")
else()
    if(NOT code EQUAL 0 OR NOT refus EQUAL -1)
        message(FATAL_ERROR "the build of an exact program failed (exit ${code}):\n${sortie}")
    endif()
    exiger_parties("${sortie}" "built, but the output")
    string(REPLACE "|" ";" programmes "${PROGRAMMES}")
    foreach(programme IN LISTS programmes)
        execute_process(COMMAND ${WORK_DIR}/${programme} RESULT_VARIABLE code)
        if(NOT code EQUAL 0)
            message(FATAL_ERROR "built, but ${programme} is not exact (exit ${code})")
        endif()
    endforeach()
    message("built, and exact: ${PROGRAMMES}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
