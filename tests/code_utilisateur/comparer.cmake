# Compares the instructions of two object files of the same source.
# usage: cmake -DOBJDUMP=... -DAVEC=<object> -DSANS=<object> -P comparer.cmake
function(instructions objet variable)
    execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${objet} OUTPUT_VARIABLE texte
                    RESULT_VARIABLE code)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "${OBJDUMP} -d ${objet} failed (${code})")
    endif()
    # From the first section on: the lines before name the file.
    string(FIND "${texte}" "Disassembly of section" debut)
    string(SUBSTRING "${texte}" ${debut} -1 texte)
    set(${variable} "${texte}" PARENT_SCOPE)
endfunction()
instructions(${AVEC} avec)
instructions(${SANS} sans)
if(NOT avec STREQUAL sans)
    file(WRITE ${AVEC}.s "${avec}")
    file(WRITE ${SANS}.s "${sans}")
    message(FATAL_ERROR "The same code compiles to other instructions in a target that links "
                        "vecteur::vecteur: compare ${AVEC}.s with ${SANS}.s")
endif()
string(REGEX MATCHALL "\n *[0-9a-f]+:[ \t]" lignes "${avec}")
list(LENGTH lignes n)
message("the same ${n} instructions with and without vecteur::vecteur")
