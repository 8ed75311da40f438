# Refuses the link that would make Vecteur inexact for a whole process.
#
# With -Ofast, -ffast-math or -funsafe-math-optimizations on its command line
# (-Ofast even after -fno-fast-math), g++ and clang add to a link the start-up
# code crtfastmath.o, which sets the processor to flush subnormal floats to
# zero for the whole process: 2^-140 + 2^-140 then gives 0, in every file,
# whatever its options. No source can see or undo it. The header refuses
# what a compile shows (-ffast-math, and -Ofast through it); this refuses, at
# the link, every program, shared library or module of the build that holds
# Vecteur and that code at once. Each driver decides for itself which options
# add the code (g++ 12 adds it for "-ffast-math -fno-unsafe-math-optimizations",
# clang 14 does not; clang 19 no longer adds it to shared libraries), so the
# check asks the driver, with the link's own command: it sees what the build
# passes, from wherever CMake took it.
#
# How: the targets' linker launcher (C and C++, Ninja and Makefile
# generators, GNU-style drivers) is this file as a script. At each link it
#  - finds what the link holds: Vecteur's library file (named by the build
#    through file(GENERATE), whichever way the target was made or imported),
#    and the shared libraries of this build it links, by what their own link
#    recorded;
#  - runs the link's command with -### and looks for crtfastmath in it;
#  - refuses when the result would hold Vecteur and that code, naming the
#    options on the command and where CMake keeps them; else links, and for a
#    shared library records what it holds, for the links that take it.
# A user's own linker launcher still runs, after the check.

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_policy(VERSION 3.21)
    # The launcher: cmake -DLIENS=<folder> -DCACHE=<CMakeCache.txt>
    # -DCOMPILATEUR=<the compiler's own arguments> -DAUTRE=<n> -P this -- <the
    # user's launcher: n words> <the link command>.
    set(commande "")
    set(lanceur "")
    set(apres_tirets FALSE)
    math(EXPR dernier "${CMAKE_ARGC} - 1")
    foreach(i RANGE 1 ${dernier})
        if(apres_tirets)
            list(LENGTH lanceur n)
            if(n LESS AUTRE)
                list(APPEND lanceur "${CMAKE_ARGV${i}}")
            else()
                list(APPEND commande "${CMAKE_ARGV${i}}")
            endif()
        elseif(CMAKE_ARGV${i} STREQUAL "--")
            set(apres_tirets TRUE)
        endif()
    endforeach()

    # The words of the command, with those of its response files (@file).
    set(mots "")
    set(sortie "")
    set(prochain_sortie FALSE)
    foreach(mot IN LISTS commande)
        if(prochain_sortie)
            set(sortie "${mot}")
            set(prochain_sortie FALSE)
        elseif(mot STREQUAL "-o")
            set(prochain_sortie TRUE)
        endif()
        set(reponses "")
        if(mot MATCHES "^@(.+)")
            set(reponses "${CMAKE_MATCH_1}")
        endif()
        if(reponses AND EXISTS "${reponses}")
            file(READ "${reponses}" contenu)
            separate_arguments(contenu UNIX_COMMAND "${contenu}")
            list(TRANSFORM contenu PREPEND "${mot}|")
            list(APPEND mots ${contenu})
        else()
            list(APPEND mots "|${mot}")
        endif()
    endforeach()

    # What the link holds itself: Vecteur's library (the file the build
    # named), and the start-up code if the driver adds it, asked only where it
    # matters. A Windows DLL's start-up code does not reach its process: the
    # loader gives the thread its floating-point mode back after the DLL's
    # initialisation (measured under Wine; the x64 convention keeps that mode
    # across calls).
    file(GLOB fichiers_vecteur ${LIENS}/bibliotheque-*.txt)
    set(bibliotheques "")
    foreach(fichier IN LISTS fichiers_vecteur)
        file(STRINGS ${fichier} chemin)
        file(REAL_PATH "${chemin}" chemin)
        list(APPEND bibliotheques "${chemin}")
    endforeach()
    set(partagee FALSE)
    if("-shared" IN_LIST commande)
        set(partagee TRUE)
    endif()
    set(nom_partage "")
    set(implib "")
    foreach(mot IN LISTS commande)
        if(mot MATCHES "^-Wl,-soname,(.+)")
            set(nom_partage "${CMAKE_MATCH_1}")
        elseif(mot MATCHES "^-Wl,--out-implib,(.+)")
            set(implib "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    set(vecteur_ici "")
    file(REAL_PATH "${sortie}" chemin_sortie)
    if(chemin_sortie IN_LIST bibliotheques)
        set(vecteur_ici "this is its library")
    endif()
    # And what the shared libraries of the build that it links hold, as
    # their own links recorded it: "file|name|Vecteur|start-up code" each.
    set(liees "")
    set(vecteur_liee FALSE)
    foreach(mot IN LISTS mots)
        string(REGEX REPLACE "^[^|]*[|]" "" mot "${mot}")
        if(mot MATCHES "^-" OR NOT EXISTS "${mot}" OR IS_DIRECTORY "${mot}")
            continue()
        endif()
        file(REAL_PATH "${mot}" chemin)
        string(SHA1 cle "${chemin}")
        if(chemin IN_LIST bibliotheques)
            set(vecteur_ici "its library ${mot} is linked")
        elseif(EXISTS ${LIENS}/${cle}.txt)
            file(STRINGS ${LIENS}/${cle}.txt tient)
            list(GET tient 0 v)
            list(GET tient 1 a)
            list(GET tient 2 n)
            if(v OR a)
                list(APPEND liees "${mot}|${n}|${v}|${a}")
            endif()
            if(v)
                set(vecteur_liee TRUE)
            endif()
        endif()
    endforeach()
    set(arret_ici "")
    if(NOT (partagee AND implib) AND (partagee OR vecteur_ici OR vecteur_liee))
        execute_process(COMMAND ${commande} "-###" OUTPUT_VARIABLE sortie_driver
                        ERROR_VARIABLE sortie_driver)
        if(sortie_driver MATCHES "[^ \"]*crtfastmath[^ \"]*")
            set(crt "${CMAKE_MATCH_0}")
            # The options that asked for it, and where they are.
            set(trouvees "")
            foreach(option -Ofast -ffast-math -funsafe-math-optimizations)
                # The compiler's own arguments are on the command too.
                set(ou "on the command")
                if(" ${COMPILATEUR} " MATCHES " ${option} ")
                    set(ou "in the compiler's own arguments")
                endif()
                foreach(mot IN LISTS mots)
                    if(mot MATCHES "^@(.*)[|]${option}$")
                        list(APPEND trouvees "${option} in the response file ${CMAKE_MATCH_1}")
                    elseif(mot STREQUAL "|${option}")
                        list(APPEND trouvees "${option} ${ou}")
                    endif()
                endforeach()
            endforeach()
            list(REMOVE_DUPLICATES trouvees)
            list(JOIN trouvees ", " trouvees)
            set(arret_ici "the link of ${sortie} adds ${crt}, for ${trouvees}")
        endif()
    endif()

    # vecteur_bilan(): sets vecteur and arret, what the result holds, from
    # this link and from the libraries in liees.
    macro(vecteur_bilan)
        set(vecteur "${vecteur_ici}")
        set(arret "${arret_ici}")
        foreach(liee IN LISTS liees)
            string(REPLACE "|" ";" liee "${liee}")
            list(GET liee 0 m)
            list(GET liee 2 v)
            list(GET liee 3 a)
            if(v AND NOT vecteur)
                set(vecteur "through ${m}: ${v}")
            endif()
            if(a AND NOT arret)
                set(arret "through ${m}: ${a}")
            endif()
        endforeach()
    endmacro()
    # vecteur_refuser(): stops with the message, naming where CMake keeps the
    # flags: a cached value stays when the environment variable that gave it
    # (CXXFLAGS, LDFLAGS) changes.
    macro(vecteur_refuser)
        set(entrees "")
        if(EXISTS "${CACHE}")
            file(STRINGS "${CACHE}" lignes
                 REGEX "^CMAKE_[A-Z_]*FLAGS[A-Z_]*:[A-Z]+=.*(-Ofast|-ffast-math|-funsafe-math-opt)")
            foreach(ligne IN LISTS lignes)
                string(REGEX REPLACE ":.*" "" entree "${ligne}")
                if(CONFIG AND entree MATCHES "_(DEBUG|RELEASE|RELWITHDEBINFO|MINSIZEREL)$"
                   AND NOT CMAKE_MATCH_1 STREQUAL CONFIG)
                    continue()
                endif()
                list(APPEND entrees "${entree}")
            endforeach()
        endif()
        set(cache "")
        if(entrees)
            list(JOIN entrees ", " entrees)
            set(cache "They may be in CMake's cache: ${entrees}. ")
        endif()
        message(FATAL_ERROR
            "vecteur: refused: ${sortie} would flush subnormal floats to zero in a process that "
            "uses Vecteur, where 2^-140 + 2^-140 then gives 0:\n"
            "  Vecteur: ${vecteur};\n  flush to zero: ${arret}.\n"
            "g++ and clang add that start-up code to a link given -Ofast, -ffast-math or "
            "-funsafe-math-optimizations (-Ofast even with -fno-fast-math). Remove them from that "
            "link (-O3 instead of -Ofast), or keep Vecteur out of the program. ${cache}CMake "
            "reads CXX, CXXFLAGS and LDFLAGS at the first configuration only and keeps what they "
            "gave: change the cache entry (cmake -D<entry>=<value> <build folder>), or start over "
            "with cmake --fresh.")
    endmacro()

    # What this link holds itself is refused before it runs.
    if(vecteur_ici AND arret_ici)
        set(liees "")
        vecteur_bilan()
        vecteur_refuser()
    endif()
    execute_process(COMMAND ${lanceur} ${commande} RESULT_VARIABLE code)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "vecteur: the link failed (exit ${code})")
    endif()
    # A shared library counts only if the linker kept it (--as-needed drops
    # one the result uses nothing of): its name among the result's NEEDED
    # entries. Without objdump, every one counts.
    if(liees AND OBJDUMP)
        execute_process(COMMAND ${OBJDUMP} -p ${sortie} RESULT_VARIABLE code
                        OUTPUT_VARIABLE entetes ERROR_QUIET)
        if(code EQUAL 0)
            string(REGEX MATCHALL "NEEDED +[^\n]+" besoins "${entetes}")
            list(TRANSFORM besoins REPLACE "NEEDED +" "")
            list(TRANSFORM besoins STRIP)
            set(gardees "")
            foreach(liee IN LISTS liees)
                string(REPLACE "|" ";" l "${liee}")
                list(GET l 0 m)
                list(GET l 1 n)
                if(n IN_LIST besoins OR m IN_LIST besoins)
                    list(APPEND gardees "${liee}")
                endif()
            endforeach()
            set(liees "${gardees}")
        endif()
    endif()
    vecteur_bilan()
    if(vecteur AND arret)
        file(REMOVE "${sortie}")
        vecteur_refuser()
    endif()
    if(partagee)
        # Three lines: where Vecteur comes from, where the start-up code
        # comes from (each empty when the library does not hold it), the
        # name that programs which keep it record. For the library and for
        # its import library (Windows), which is what programs link.
        if(NOT nom_partage)
            get_filename_component(nom_partage "${sortie}" NAME)
        endif()
        foreach(fichier IN ITEMS "${sortie}" ${implib})
            file(REAL_PATH "${fichier}" chemin)
            string(SHA1 cle "${chemin}")
            file(WRITE ${LIENS}/${cle}.txt "${vecteur}\n${arret}\n${nom_partage}\n")
        endforeach()
    endif()
    return()
endif()

# vecteur_refuse_ofast(TARGET): Vecteur's library, its name in this build or
# the imported vecteur::vecteur. Names its file for the check, and once, when
# the top-level directory is done (so that targets made after Vecteur is
# added are there too), makes the check the linker launcher of every program,
# shared library and module of the build.
function(vecteur_refuse_ofast cible)
    set(liens ${CMAKE_BINARY_DIR}/CMakeFiles/vecteur-liens)
    string(SHA1 ici "${CMAKE_CURRENT_BINARY_DIR}")
    file(GENERATE OUTPUT ${liens}/bibliotheque-${ici}-$<CONFIG>.txt
         CONTENT "$<TARGET_FILE:${cible}>\n")
    get_property(prevu GLOBAL PROPERTY VECTEUR_REFUS_PREVU)
    if(NOT prevu)
        set_property(GLOBAL PROPERTY VECTEUR_REFUS_PREVU TRUE)
        # A deferred call reads its arguments' variables when it runs.
        set_property(GLOBAL PROPERTY VECTEUR_LIENS ${liens})
        set_property(GLOBAL PROPERTY VECTEUR_REFUS_SCRIPT ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
        cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vecteur_lanceur_lien)
    endif()
endfunction()

function(vecteur_lanceur_lien)
    get_property(liens GLOBAL PROPERTY VECTEUR_LIENS)
    get_property(script GLOBAL PROPERTY VECTEUR_REFUS_SCRIPT)
    if(NOT CMAKE_GENERATOR MATCHES "Ninja|Makefiles")
        return()
    endif()
    # The configuration whose cache entries the message may name: one build
    # type, or all of them (a multi-configuration generator).
    set(config "")
    get_property(multi GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
    if(NOT multi)
        string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
        if(NOT config)
            set(config AUCUNE)
        endif()
    endif()
    set(dossiers ${CMAKE_SOURCE_DIR})
    while(dossiers)
        list(POP_FRONT dossiers dossier)
        get_directory_property(sous DIRECTORY ${dossier} SUBDIRECTORIES)
        list(APPEND dossiers ${sous})
        get_directory_property(cibles DIRECTORY ${dossier} BUILDSYSTEM_TARGETS)
        foreach(cible IN LISTS cibles)
            get_target_property(type ${cible} TYPE)
            if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
                continue()
            endif()
            foreach(langage C CXX)
                if(NOT CMAKE_${langage}_COMPILER_ID STREQUAL "GNU"
                   AND NOT CMAKE_${langage}_COMPILER_FRONTEND_VARIANT STREQUAL "GNU")
                    continue()
                endif()
                get_target_property(autre ${cible} ${langage}_LINKER_LAUNCHER)
                if(NOT autre)
                    set(autre "")
                endif()
                list(LENGTH autre n)
                set_property(TARGET ${cible} PROPERTY ${langage}_LINKER_LAUNCHER
                    ${CMAKE_COMMAND} -DLIENS=${liens} -DCACHE=${CMAKE_BINARY_DIR}/CMakeCache.txt
                    "-DCOMPILATEUR=${CMAKE_${langage}_COMPILER_ARG1}" -DCONFIG=${config}
                    "-DOBJDUMP=${CMAKE_OBJDUMP}"
                    -DAUTRE=${n} -P ${script} --
                    ${autre})
            endforeach()
        endforeach()
    endwhile()
endfunction()
