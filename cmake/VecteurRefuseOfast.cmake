# Stops configuration when -Ofast is among the C++ compile or link flags: it
# makes the linker add start-up code that flushes subnormal floats to zero,
# which no later option undoes, so Vecteur's results would silently change.
function(vecteur_refuse_ofast)
    set(flags "${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS}")
    foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL ${CMAKE_BUILD_TYPE})
        string(TOUPPER "${config}" config)
        string(APPEND flags " ${CMAKE_CXX_FLAGS_${config}} ${CMAKE_EXE_LINKER_FLAGS_${config}}")
    endforeach()
    if(flags MATCHES "(^| )-Ofast( |$)")
        message(FATAL_ERROR
            "vecteur: -Ofast is refused. It links code that flushes subnormal floats to zero "
            "at program start, which breaks Vecteur's exact IEEE results. Use -O3 instead.")
    endif()
endfunction()
