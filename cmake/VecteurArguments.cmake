# For the test scripts, run as `cmake -D<name>=<value>... -P script.cmake --
# <arguments...>`: values come as -D definitions, and what the script runs (a
# command, or the arguments of one) comes whole after "--". Sets `arguments`
# to the words after "--", and stops when there are none.
set(arguments "")
set(apres_tirets FALSE)
math(EXPR dernier "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${dernier})
    if(apres_tirets)
        list(APPEND arguments "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
        set(apres_tirets TRUE)
    endif()
endforeach()
if(NOT arguments)
    message(FATAL_ERROR "nothing given after --")
endif()
