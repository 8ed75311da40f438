# The project's own warning set: applied to its own targets only, never passed
# on to the targets that consume vecteur::vecteur.
function(vecteur_enable_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${VECTEUR_WARNINGS_AS_ERRORS}>:/WX>)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                               $<$<BOOL:${VECTEUR_WARNINGS_AS_ERRORS}>:-Werror>)
    endif()
endfunction()
