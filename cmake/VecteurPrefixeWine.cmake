# Keeps the Wine prefixes of a Windows build usable when the installed Wine
# changes after they were made.
#
# Wine fills a prefix on its first use with what the installed Wine has: with
# 64-bit Wine alone, the 32-bit system directory (syswow64) stays empty. Once
# 32-bit Wine is installed, Debian's `wine` runs the 32-bit loader, which looks
# there and fails ("could not load kernel32.dll"). Wine brings a prefix up to
# date by itself only when its wine.inf changes, which installing the other
# half does not do. So each prefix holds the identity of the Wine that made it,
# and is made afresh when that identity changes.
#
# vecteur_prefixe_wine(<prefix> <wine>) checks one prefix, at configure time;
# the build runs the configuration again when Wine's programs change.
#
# Filling a fresh prefix takes Wine many seconds, which the build spends while
# it compiles: vecteur_remplir_prefixe_wine(<prefix> <command that runs wine>)
# adds a target, part of the build, that fills it, by running as a script
#   cmake -DPREFIXE=<prefix> -P VecteurPrefixeWine.cmake -- <command that runs wine>
# wineboot's output goes to a file: the Wine server it starts outlives it, and
# would keep the build tool's pipe open until it ends.
#
# A second prefix of the same build, for a test that needs a Wine server of
# its own, is a copy of the first one instead:
# vecteur_copier_prefixe_wine(<copy> <prefix> <wineserver>) adds a target that
# makes it once the first is filled and its server has ended, by running
#   cmake -DPREFIXE=<copy> -DMODELE=<prefix> -DWINESERVER=<wineserver> -P VecteurPrefixeWine.cmake
# Wine's programs and libraries, which make up most of a prefix and which Wine
# only reads, are hard links to the first prefix's files: the build holds them
# once. Every other file (the registry, what Wine writes) is a copy of its own.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED MODELE)
    cmake_policy(VERSION 3.25) # GLOB_RECURSE lists links, not what they lead to (z: is /)
    # The registry is written when the server ends.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${MODELE} ${WINESERVER} -w
                    TIMEOUT 300)
    file(REMOVE_RECURSE ${PREFIXE})
    execute_process(COMMAND cp -al ${MODELE} ${PREFIXE} RESULT_VARIABLE code)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "cp -al ${MODELE} ${PREFIXE} failed ('${code}')")
    endif()
    file(GLOB_RECURSE fichiers LIST_DIRECTORIES false ${PREFIXE}/*)
    foreach(fichier IN LISTS fichiers)
        if(IS_SYMLINK ${fichier})
            continue()
        endif()
        file(SIZE ${fichier} taille)
        if(taille LESS 65536 OR NOT fichier MATCHES "/drive_c/windows/.*\\.(dll|exe|sys|drv|ocx|acm|cpl|tlb)$")
            file(COPY_FILE ${fichier} ${fichier}.copie)
            file(RENAME ${fichier}.copie ${fichier})
        endif()
    endforeach()
    return()
endif()
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    include(${CMAKE_CURRENT_LIST_DIR}/VecteurArguments.cmake)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${PREFIXE} ${arguments} wineboot --init
                    OUTPUT_FILE ${PREFIXE}.log ERROR_FILE ${PREFIXE}.log RESULT_VARIABLE code)
    if(NOT code EQUAL 0 OR NOT IS_DIRECTORY ${PREFIXE}/drive_c)
        file(READ ${PREFIXE}.log journal)
        message(FATAL_ERROR "wineboot did not fill ${PREFIXE} ('${code}'):\n${journal}")
    endif()
    # Inside the prefix, so that a prefix made afresh is filled again.
    file(TOUCH ${PREFIXE}/.vecteur-rempli)
    return()
endif()
include_guard(GLOBAL)

# Wine's identity: its version, and the name, size and date of each of its
# programs (wine, wine64, wineserver and their loaders) in the directories the
# commands resolve to; a 32-bit loader that appears there changes it.
function(vecteur_identite_wine resultat wine)
    execute_process(COMMAND ${wine} --version OUTPUT_VARIABLE version ERROR_QUIET
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(identite "${version}")
    set(dossiers "")
    get_filename_component(dossier_wine ${wine} DIRECTORY)
    foreach(commande IN ITEMS wine wine64 wineserver)
        find_program(programme_${commande} ${commande} HINTS ${dossier_wine} NO_CACHE)
        if(programme_${commande})
            file(REAL_PATH ${programme_${commande}} reel)
            get_filename_component(dossier ${reel} DIRECTORY)
            list(APPEND dossiers ${dossier})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES dossiers)
    list(SORT dossiers)
    foreach(dossier IN LISTS dossiers)
        file(GLOB programmes LIST_DIRECTORIES false ${dossier}/wine*)
        list(SORT programmes)
        foreach(programme IN LISTS programmes)
            file(SIZE ${programme} taille)
            file(TIMESTAMP ${programme} date "%Y-%m-%dT%H:%M:%S" UTC)
            string(APPEND identite "\n${programme} ${taille} ${date}")
        endforeach()
    endforeach()
    # A program added to or removed from one of them changes the directory.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dossiers})
    set(${resultat} "${identite}\n" PARENT_SCOPE)
endfunction()

function(vecteur_prefixe_wine prefixe wine)
    vecteur_identite_wine(identite ${wine})
    set(marque ${prefixe}/.vecteur-wine)
    set(ancienne "")
    if(EXISTS ${marque})
        file(READ ${marque} ancienne)
    endif()
    if(ancienne STREQUAL identite)
        return()
    endif()
    if(IS_DIRECTORY ${prefixe})
        message(STATUS "Wine is not the one that made ${prefixe}: making that prefix afresh")
        # Its own Wine server only, should one still run.
        get_filename_component(dossier_wine ${wine} DIRECTORY)
        find_program(wineserver wineserver HINTS ${dossier_wine} NO_CACHE)
        if(wineserver)
            execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${prefixe} ${wineserver} -k
                            OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
        endif()
        file(REMOVE_RECURSE ${prefixe})
    endif()
    # Wine fills the empty directory on its first use.
    file(MAKE_DIRECTORY ${prefixe})
    file(WRITE ${marque} "${identite}")
endfunction()

function(vecteur_remplir_prefixe_wine prefixe)
    string(MAKE_C_IDENTIFIER "${prefixe}" nom)
    add_custom_command(OUTPUT ${prefixe}/.vecteur-rempli
                       COMMAND ${CMAKE_COMMAND} -DPREFIXE=${prefixe}
                               -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE} -- ${ARGN}
                       COMMENT "Filling the Wine prefix ${prefixe}" VERBATIM)
    add_custom_target(remplir_${nom} ALL DEPENDS ${prefixe}/.vecteur-rempli)
endfunction()

function(vecteur_copier_prefixe_wine copie prefixe wineserver)
    string(MAKE_C_IDENTIFIER "${copie}" nom)
    add_custom_command(OUTPUT ${copie}/.vecteur-rempli
                       COMMAND ${CMAKE_COMMAND} -DPREFIXE=${copie} -DMODELE=${prefixe}
                               -DWINESERVER=${wineserver} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
                       DEPENDS ${prefixe}/.vecteur-rempli
                       COMMENT "Making the Wine prefix ${copie} from ${prefixe}" VERBATIM)
    add_custom_target(copier_${nom} ALL DEPENDS ${copie}/.vecteur-rempli)
endfunction()
