# Stops configuration when -Ofast is among the C++ compile or link flags: it
# makes the linker add start-up code that flushes subnormal floats to zero,
# which no later option undoes, so Vecteur's results would silently change.
# Looks at every flag variable that reaches a C++ compile or link, for every
# configuration, and at the options the including directory has added
# (add_compile_options, add_link_options) before Vecteur was added.
function(vecteur_refuse_ofast)
    set(variables CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS CMAKE_SHARED_LINKER_FLAGS
                  CMAKE_MODULE_LINKER_FLAGS)
    set(flags "")
    foreach(variable ${variables})
        foreach(config "" DEBUG RELEASE RELWITHDEBINFO MINSIZEREL ${CMAKE_BUILD_TYPE}
                       ${CMAKE_CONFIGURATION_TYPES})
            if(config)
                string(TOUPPER "_${config}" config)
            endif()
            string(APPEND flags " ${${variable}${config}}")
        endforeach()
    endforeach()
    get_directory_property(options_repertoire COMPILE_OPTIONS)
    get_directory_property(liens_repertoire LINK_OPTIONS)
    list(JOIN options_repertoire " " options_repertoire)
    list(JOIN liens_repertoire " " liens_repertoire)
    string(APPEND flags " ${options_repertoire} ${liens_repertoire} ")
    if(flags MATCHES "[ \t:]-Ofast[ \t>]")
        message(FATAL_ERROR
            "vecteur: -Ofast is refused. It links code that flushes subnormal floats to zero "
            "at program start, which breaks Vecteur's exact IEEE results. Use -O3 instead.")
    endif()
endfunction()
