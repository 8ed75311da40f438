# Starts the Windows demo through the launcher the way services, scheduled
# tasks and GUI tools do: with a console that has no window, and with no
# console at all. No one can type a key there, so each time the program must
# write the expected text (CR LF line ends) and end by itself with status 0;
# the launcher ends it if it is still running after a bounded time.
# usage: cmake -DPROGRAMME=... -DFIXTURE=... -DOUT=... -P lancement.cmake -- <emulator and launcher...>
include(${CMAKE_CURRENT_LIST_DIR}/../arguments.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/texte_crlf.cmake)

vecteur_lire_attendu_crlf(${FIXTURE} attendu)
set(echecs "")
foreach(mode IN ITEMS sans-fenetre sans-console)
    execute_process(
        COMMAND ${arguments} ${mode} 15000 ${PROGRAMME}
        INPUT_FILE /dev/null
        OUTPUT_FILE ${OUT}
        ERROR_VARIABLE rapport
        RESULT_VARIABLE code
        TIMEOUT 120)
    string(STRIP "${rapport}" rapport)
    file(READ ${OUT} obtenu HEX)
    if(NOT code STREQUAL "0")
        list(APPEND echecs "${mode}: '${code}', want 0 (${rapport})")
    elseif(NOT obtenu STREQUAL attendu)
        file(READ ${OUT} texte)
        list(APPEND echecs "${mode}: output differs from the expected text:\n${texte}")
    else()
        message(STATUS "${mode}: same text as expected, then ${rapport}")
    endif()
endforeach()
if(echecs)
    list(JOIN echecs "\n" echecs)
    message(FATAL_ERROR "${echecs}")
endif()
