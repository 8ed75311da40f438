# The one table of the Linux targets this project is built and tested for:
# the GNU triplet of Debian's cross packages (g++-<triplet>), the processor
# CMake names, and how this machine runs the target's programs:
#  - where the host's kernel runs them itself (32-bit x86 on a 64-bit x86
#    kernel), the cross package's own dynamic loader, with the package's
#    libraries, at native speed;
#  - otherwise qemu-user for the triplet's architecture, with the cross
#    package's root (/usr/<triplet>) for the shared libraries.
# The cross toolchain file (VecteurLinuxCroise.cmake), the build by hand
# (tests/a_la_main) and CI's packages follow from it; each preset of a target
# names its triplet.
#
# In CMake: vecteur_lanceur(TRIPLET VARIABLE) sets VARIABLE to the command, a
# list, or to "" when there is none here (VARIABLE_MANQUE then names the
# program to install). From a shell:
#   cmake -DTRIPLET=<triplet> -P cmake/VecteurLanceur.cmake   prints the command,
#                                                             or fails saying what is missing
#   cmake -DLISTE=1 -P cmake/VecteurLanceur.cmake             prints the triplets
#   cmake -DX86_32=1 -P cmake/VecteurLanceur.cmake            prints vecteur_triplet_x86_32
set(vecteur_plateformes
    # triplet            processor qemu-user     loader the host may run
    "aarch64-linux-gnu     aarch64 qemu-aarch64"
    "powerpc64le-linux-gnu ppc64le qemu-ppc64le"
    "s390x-linux-gnu       s390x   qemu-s390x"
    "riscv64-linux-gnu     riscv64 qemu-riscv64"
    "i686-linux-gnu        i686    qemu-i386     ld-linux.so.2")
# 32-bit x86, whose exactness needs SSE arithmetic: the header refuses x87
# there, and the tests build it as -m32 does on a 64-bit x86 machine too.
set(vecteur_triplet_x86_32 i686-linux-gnu)
foreach(ligne IN LISTS vecteur_plateformes)
    string(REGEX REPLACE " +" ";" ligne "${ligne}")
    list(GET ligne 0 triplet)
    list(APPEND vecteur_triplets ${triplet})
    list(GET ligne 1 vecteur_processeur_${triplet})
    list(GET ligne 2 vecteur_qemu_${triplet})
    list(LENGTH ligne n)
    if(n GREATER 3)
        list(GET ligne 3 vecteur_chargeur_${triplet})
    endif()
endforeach()

function(vecteur_lanceur triplet variable)
    set(racine /usr/${triplet})
    set(chargeur "${vecteur_chargeur_${triplet}}")
    if(chargeur AND EXISTS ${racine}/lib/${chargeur})
        execute_process(COMMAND ${racine}/lib/${chargeur} --version
                        RESULT_VARIABLE chargeur_ko OUTPUT_QUIET ERROR_QUIET)
        if(chargeur_ko EQUAL 0)
            set(${variable} ${racine}/lib/${chargeur} --library-path ${racine}/lib PARENT_SCOPE)
            return()
        endif()
    endif()
    set(qemu "${vecteur_qemu_${triplet}}")
    if(NOT qemu)
        message(FATAL_ERROR "no runner known for the triplet ${triplet}: add it to ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    endif()
    find_program(VECTEUR_PROGRAMME_${qemu} NAMES ${qemu})
    if(VECTEUR_PROGRAMME_${qemu})
        set(${variable} ${VECTEUR_PROGRAMME_${qemu}} -L ${racine} PARENT_SCOPE)
    else()
        set(${variable} "" PARENT_SCOPE)
        set(${variable}_MANQUE ${qemu} PARENT_SCOPE)
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(LISTE)
        list(JOIN vecteur_triplets " " texte)
    elseif(X86_32)
        set(texte ${vecteur_triplet_x86_32})
    else()
        vecteur_lanceur(${TRIPLET} lanceur)
        if(NOT lanceur)
            message(FATAL_ERROR "${lanceur_MANQUE} not found")
        endif()
        list(JOIN lanceur " " texte)
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${texte}")
endif()
