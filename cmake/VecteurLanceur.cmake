# The one table from a Linux target triplet to the command that runs its
# programs on this machine, for the cross toolchain files
# (VecteurLinuxCroise.cmake) and for the build by hand (tests/a_la_main):
#  - where the host's kernel runs the target's programs itself (32-bit x86 on
#    a 64-bit x86 kernel), the cross package's own dynamic loader, with the
#    package's libraries, at native speed;
#  - otherwise qemu-user for the triplet's architecture, with the cross
#    package's root (/usr/<triplet>) for the shared libraries.
#
# In CMake: vecteur_lanceur(TRIPLET VARIABLE) sets VARIABLE to the command, a
# list, or to "" when there is none here (VARIABLE_MANQUE then names the
# program to install). From a shell:
#   cmake -DTRIPLET=<triplet> -P cmake/VecteurLanceur.cmake
# prints the command, or fails saying what is missing.
set(vecteur_qemu_aarch64-linux-gnu qemu-aarch64)
set(vecteur_qemu_powerpc64le-linux-gnu qemu-ppc64le)
set(vecteur_qemu_s390x-linux-gnu qemu-s390x)
set(vecteur_qemu_riscv64-linux-gnu qemu-riscv64)
set(vecteur_qemu_i686-linux-gnu qemu-i386)
set(vecteur_chargeur_i686-linux-gnu ld-linux.so.2)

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
    vecteur_lanceur(${TRIPLET} lanceur)
    if(NOT lanceur)
        message(FATAL_ERROR "${lanceur_MANQUE} not found")
    endif()
    list(JOIN lanceur " " texte)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${texte}")
endif()
