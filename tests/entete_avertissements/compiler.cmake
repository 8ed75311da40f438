# Compiles one file with one compiler and its flags, -fsyntax-only.
# usage: cmake -DCXX=<compiler;args> -DOPTIONS=<flags> -DSOURCE=<file> -DINCLUDE=<folder>
#              -DVIDE=<scratch file>
#              -P compiler.cmake
# Prints "skipped: ..." (the test's skip expression) when the compiler cannot
# compile an empty file that includes <iosfwd> for its target (no C++
# library for it), so that what is missing is not taken for a warning.
file(WRITE ${VIDE} "#include <iosfwd>\n")
execute_process(COMMAND ${CXX} -fsyntax-only ${VIDE}
                RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
if(NOT code EQUAL 0)
    message("skipped: ${CXX} has no C++ library for its target")
    return()
endif()
execute_process(COMMAND ${CXX} ${OPTIONS} -Werror -fsyntax-only -I${INCLUDE} ${SOURCE}
                RESULT_VARIABLE code)
if(NOT code EQUAL 0)
    list(JOIN CXX " " commande)
    list(JOIN OPTIONS " " options)
    message(FATAL_ERROR "The header warns in a user's file: ${commande} ${options} -Werror")
endif()
