# Refuses the options that no source can undo, wherever a project gives them
# to code that uses Vecteur:
#  - -ffast-math and -funsafe-math-optimizations (the first also part of
#    -Ofast) let the compiler reorder sums and ignore NaNs and signed zeros;
#  - at the link of a program or shared library, each of the three adds
#    start-up code that flushes subnormal floats to zero for the whole process,
#    which no later option undoes (-Ofast -fno-fast-math still links it).
# The check runs when the top-level directory is done, so that it sees the
# options given before and after Vecteur is added, in every place CMake has:
# the flag variables of every configuration (CXXFLAGS and LDFLAGS fill them),
# add_compile_options and add_link_options, a target's options, its link
# items, the interface options of what it links, a source file's options.
# Targets that do not use Vecteur keep theirs.

# vecteur_refuse_ofast(TARGET): schedules the check for TARGET, Vecteur's
# library (its name in this build, or the imported vecteur::vecteur), once.
function(vecteur_refuse_ofast cible)
    set_property(GLOBAL APPEND PROPERTY VECTEUR_CIBLES ${cible})
    get_property(prevu GLOBAL PROPERTY VECTEUR_REFUS_PREVU)
    if(NOT prevu)
        set_property(GLOBAL PROPERTY VECTEUR_REFUS_PREVU TRUE)
        cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vecteur_verifier_options)
    endif()
endfunction()

# The target an item of a link list names, or nothing: generator expressions
# are looked through ($<LINK_ONLY:x>, $<$<CONFIG:Debug>:x>), aliases resolved.
# LIEN_SEUL tells whether the item reaches only the link, not the compile.
function(vecteur_cible_nommee element variable lien_seul)
    set(${lien_seul} FALSE PARENT_SCOPE)
    if(element MATCHES "^\\$<LINK_ONLY:")
        set(${lien_seul} TRUE PARENT_SCOPE)
    endif()
    string(REGEX REPLACE "^(\\$<[^:]*:)+" "" nom "${element}")
    string(REGEX REPLACE ">+$" "" nom "${nom}")
    set(${variable} "" PARENT_SCOPE)
    if(TARGET "${nom}")
        get_target_property(reel "${nom}" ALIASED_TARGET)
        if(reel)
            set(nom ${reel})
        endif()
        set(${variable} ${nom} PARENT_SCOPE)
    endif()
endfunction()

# What target T takes from its dependencies: in DEPENDANCES the targets it
# compiles with (MODE COMPILE: through usage requirements) or links (MODE
# LIEN: all of them, static dependencies of static libraries included), and in
# ELEMENTS_LIEN the link items that are options, not libraries.
function(vecteur_fermeture cible mode dependances elements_lien)
    set(vus "")
    set(options "")
    set(a_voir ${cible})
    set(premier TRUE)
    while(a_voir)
        list(POP_FRONT a_voir t)
        if(t IN_LIST vus)
            continue()
        endif()
        list(APPEND vus ${t})
        set(liste "")
        get_target_property(type ${t} TYPE)
        if(premier AND NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(liste ${t} LINK_LIBRARIES)
        else()
            get_target_property(liste ${t} INTERFACE_LINK_LIBRARIES)
        endif()
        set(premier FALSE)
        foreach(element IN LISTS liste)
            vecteur_cible_nommee("${element}" nom lien_seul)
            if(nom)
                if(mode STREQUAL "LIEN" OR NOT lien_seul)
                    list(APPEND a_voir ${nom})
                endif()
            elseif(element MATCHES "^-")
                list(APPEND options "${element}")
            endif()
        endforeach()
    endwhile()
    set(${dependances} ${vus} PARENT_SCOPE)
    set(${elements_lien} ${options} PARENT_SCOPE)
endfunction()

# Appends to the caller's list "refus" one line per refused option in TEXTE.
macro(vecteur_examiner texte ou)
    set(vecteur_texte " ${texte} ")
    string(REGEX MATCHALL "[ ;:>,\"](-Ofast|-ffast-math|-funsafe-math-optimizations)[ ;>,\"]"
           vecteur_trouves "${vecteur_texte}")
    foreach(vecteur_trouve IN LISTS vecteur_trouves)
        string(REGEX REPLACE "^.(.*).$" "\\1" vecteur_option "${vecteur_trouve}")
        list(APPEND refus "  ${vecteur_option} in ${ou}")
    endforeach()
endmacro()

# Examines the properties named after INTERFACE of target T, described as DE,
# and INTERFACE of each of DEPENDANCES but T: all that its compile or its link
# line gets from targets.
macro(vecteur_examiner_cible t de dependances interface)
    foreach(vecteur_propriete ${ARGN})
        get_target_property(vecteur_valeur ${t} ${vecteur_propriete})
        vecteur_examiner("${vecteur_valeur}" "${vecteur_propriete} of ${de}")
    endforeach()
    foreach(vecteur_d IN ITEMS ${dependances})
        if(NOT vecteur_d STREQUAL "${t}")
            get_target_property(vecteur_valeur ${vecteur_d} ${interface})
            vecteur_examiner("${vecteur_valeur}" "${interface} of ${vecteur_d}, for ${de}")
        endif()
    endforeach()
endmacro()

function(vecteur_verifier_options)
    get_property(cibles_vecteur GLOBAL PROPERTY VECTEUR_CIBLES)
    set(configurations "" DEBUG RELEASE RELWITHDEBINFO MINSIZEREL ${CMAKE_BUILD_TYPE}
                       ${CMAKE_CONFIGURATION_TYPES})
    list(REMOVE_DUPLICATES configurations)
    set(dossiers ${CMAKE_SOURCE_DIR})
    set(refus "")
    while(dossiers)
        list(POP_FRONT dossiers dossier)
        get_directory_property(sous DIRECTORY ${dossier} SUBDIRECTORIES)
        list(APPEND dossiers ${sous})
        file(RELATIVE_PATH nom_dossier ${CMAKE_SOURCE_DIR} ${dossier})
        if(nom_dossier STREQUAL "")
            set(nom_dossier ".")
        endif()
        get_directory_property(cibles DIRECTORY ${dossier} BUILDSYSTEM_TARGETS)
        foreach(t IN LISTS cibles)
            get_target_property(type ${t} TYPE)
            if(type STREQUAL "UTILITY" OR type STREQUAL "INTERFACE_LIBRARY")
                continue()
            endif()
            vecteur_fermeture(${t} COMPILE compilees _)
            vecteur_fermeture(${t} LIEN liees items_lien)
            set(compile_vecteur FALSE)
            set(lie_vecteur FALSE)
            foreach(v IN LISTS cibles_vecteur)
                vecteur_cible_nommee(${v} v _)
                if(v IN_LIST compilees)
                    set(compile_vecteur TRUE)
                endif()
                if(v IN_LIST liees AND type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
                    set(lie_vecteur TRUE)
                endif()
            endforeach()
            if(NOT compile_vecteur AND NOT lie_vecteur)
                continue()
            endif()
            set(de "target ${t} (directory ${nom_dossier})")
            # The flag variables: the value they have at the end of the
            # target's directory is the one its compile and link lines use.
            set(variables CMAKE_CXX_FLAGS)
            if(lie_vecteur)
                string(REPLACE "_LIBRARY" "" sorte "${type}")
                string(REPLACE "EXECUTABLE" "EXE" sorte "${sorte}")
                list(APPEND variables CMAKE_${sorte}_LINKER_FLAGS)
            endif()
            foreach(variable IN LISTS variables)
                foreach(config IN LISTS configurations)
                    set(nom ${variable})
                    if(config)
                        string(TOUPPER "${variable}_${config}" nom)
                    endif()
                    get_directory_property(valeur DIRECTORY ${dossier} DEFINITION ${nom})
                    vecteur_examiner("${valeur}" "${nom}, for ${de}")
                endforeach()
            endforeach()
            if(compile_vecteur)
                vecteur_examiner_cible(${t} "${de}" "${compilees}" INTERFACE_COMPILE_OPTIONS
                                       COMPILE_OPTIONS COMPILE_FLAGS)
                get_target_property(sources ${t} SOURCES)
                foreach(source IN LISTS sources)
                    foreach(propriete COMPILE_OPTIONS COMPILE_FLAGS)
                        get_source_file_property(valeur ${source} TARGET_DIRECTORY ${t}
                                                 ${propriete})
                        vecteur_examiner("${valeur}" "${propriete} of source ${source}, for ${de}")
                    endforeach()
                endforeach()
            endif()
            if(lie_vecteur)
                vecteur_examiner("${items_lien}" "the link libraries of ${de}")
                vecteur_examiner_cible(${t} "${de}" "${liees}" INTERFACE_LINK_OPTIONS LINK_OPTIONS
                                       LINK_FLAGS)
                foreach(config IN LISTS configurations)
                    if(config)
                        get_target_property(valeur ${t} LINK_FLAGS_${config})
                        vecteur_examiner("${valeur}" "LINK_FLAGS_${config} of ${de}")
                    endif()
                endforeach()
            endif()
        endforeach()
    endwhile()
    if(refus)
        list(REMOVE_DUPLICATES refus)
        list(JOIN refus "\n" texte)
        message(FATAL_ERROR
            "vecteur: refused: options that break Vecteur's exact IEEE results reach code that "
            "uses it:\n${texte}\n"
            "-ffast-math and -funsafe-math-optimizations (-ffast-math is part of -Ofast) let the "
            "compiler reorder sums and ignore NaNs and signed zeros, and at the link add code "
            "that flushes subnormal floats to zero at program start. Remove them there (use -O3 "
            "instead of -Ofast), or give them only to targets that do not use Vecteur.")
    endif()
endfunction()
