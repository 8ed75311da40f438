# Runs the Windows demo under Wine with no console at all (new session, no
# terminal, standard input from /dev/null) and its output sent to a file. The
# file must hold the expected text with Windows line ends (CR LF), and the
# program must end by itself with status 0.
# usage: cmake -DFIXTURE=... -DOUT=... -P sortie_fichier.cmake -- <emulator and program...>
include(${CMAKE_CURRENT_LIST_DIR}/../arguments.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/texte_crlf.cmake)

find_program(SETSID setsid REQUIRED)
execute_process(
    COMMAND ${SETSID} --wait ${arguments} un deux
    INPUT_FILE /dev/null
    OUTPUT_FILE ${OUT}
    RESULT_VARIABLE code
    TIMEOUT 120)
if(NOT code STREQUAL "0")
    message(FATAL_ERROR "the program ended with '${code}', want 0")
endif()
vecteur_lire_attendu_crlf(${FIXTURE} attendu)
file(READ ${OUT} obtenu HEX)
if(NOT obtenu STREQUAL attendu)
    file(READ ${OUT} texte)
    message(FATAL_ERROR "output differs from the expected text with CR LF line ends:\n${texte}")
endif()
message(STATUS "same text as expected, CR LF line ends, exit status 0")
