# Runs the Windows demo under Wine with no console at all (new session, no
# terminal, standard input from /dev/null) and its output sent to a file. The
# file must hold the expected text with Windows line ends (CR LF), and the
# program must end by itself with status 0.
# usage: cmake -DFIXTURE=... -DOUT=... -P sortie_fichier.cmake <emulator and program...>
# The command is everything after the script's own name, which follows -P.
set(commande "")
set(script_vu FALSE)
math(EXPR dernier "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${dernier})
    math(EXPR precedent "${i} - 1")
    if(script_vu)
        list(APPEND commande "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${precedent} STREQUAL "-P")
        set(script_vu TRUE)
    endif()
endforeach()
if(NOT commande)
    message(FATAL_ERROR "no program to run")
endif()

find_program(SETSID setsid REQUIRED)
execute_process(
    COMMAND ${SETSID} --wait ${commande} un deux
    INPUT_FILE /dev/null
    OUTPUT_FILE ${OUT}
    RESULT_VARIABLE code
    TIMEOUT 120)
if(NOT code STREQUAL "0")
    message(FATAL_ERROR "the program ended with '${code}', want 0")
endif()
file(READ ${FIXTURE} attendu HEX)
file(READ ${OUT} obtenu HEX)
string(REPLACE "0a" "0d0a" attendu "${attendu}")
if(NOT obtenu STREQUAL attendu)
    file(READ ${OUT} texte)
    message(FATAL_ERROR "output differs from the expected text with CR LF line ends:\n${texte}")
endif()
message(STATUS "same text as expected, CR LF line ends, exit status 0")
