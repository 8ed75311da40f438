# Shared part of the Linux cross toolchain files: the toolchain file of an
# architecture sets VECTEUR_TRIPLET (the GNU triplet of Debian's cross
# packages), CMAKE_SYSTEM_PROCESSOR and VECTEUR_QEMU, then includes this file.
#
# The compiler is Debian's cross g++ for the triplet (g++-<triplet>) unless
# one is chosen: with -DCMAKE_CXX_COMPILER=clang++ clang builds for the
# triplet, with the cross g++'s headers and libraries. The programs run under
# qemu-user, with the cross package's root (/usr/<triplet>) for their shared
# libraries, or natively (see below); CTest starts every test program so.
set(CMAKE_SYSTEM_NAME Linux)

if(NOT CMAKE_CXX_COMPILER)
    find_program(CMAKE_CXX_COMPILER NAMES ${VECTEUR_TRIPLET}-g++)
    find_program(CMAKE_C_COMPILER NAMES ${VECTEUR_TRIPLET}-gcc)
    if(NOT CMAKE_CXX_COMPILER OR NOT CMAKE_C_COMPILER)
        message(FATAL_ERROR "The cross compiler for ${VECTEUR_TRIPLET} was not found. "
                            "On Debian or Ubuntu: sudo apt-get install g++-${VECTEUR_TRIPLET}")
    endif()
endif()
get_filename_component(vecteur_nom_compilateur "${CMAKE_CXX_COMPILER}" NAME)
if(vecteur_nom_compilateur MATCHES "^clang")
    if(NOT CMAKE_C_COMPILER)
        string(REGEX REPLACE "\\+\\+" "" vecteur_clang_c "${CMAKE_CXX_COMPILER}")
        set(CMAKE_C_COMPILER "${vecteur_clang_c}")
    endif()
    set(CMAKE_CXX_COMPILER_TARGET ${VECTEUR_TRIPLET})
    set(CMAKE_C_COMPILER_TARGET ${VECTEUR_TRIPLET})
endif()

set(VECTEUR_SYSROOT /usr/${VECTEUR_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${VECTEUR_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Where the host's kernel runs the target's programs itself (32-bit x86 on a
# 64-bit x86 kernel), the cross package's dynamic loader starts them with the
# package's libraries, at native speed; otherwise qemu-user emulates them.
if(VECTEUR_CHARGEUR_NATIF AND EXISTS ${VECTEUR_SYSROOT}/lib/${VECTEUR_CHARGEUR_NATIF})
    execute_process(COMMAND ${VECTEUR_SYSROOT}/lib/${VECTEUR_CHARGEUR_NATIF} --version
                    RESULT_VARIABLE vecteur_chargeur_ko OUTPUT_QUIET ERROR_QUIET)
    if(vecteur_chargeur_ko EQUAL 0)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${VECTEUR_SYSROOT}/lib/${VECTEUR_CHARGEUR_NATIF}
                                          --library-path ${VECTEUR_SYSROOT}/lib)
        return()
    endif()
endif()
find_program(VECTEUR_QEMU_PROGRAMME NAMES ${VECTEUR_QEMU})
if(VECTEUR_QEMU_PROGRAMME)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VECTEUR_QEMU_PROGRAMME} -L ${VECTEUR_SYSROOT})
else()
    message(WARNING "${VECTEUR_QEMU} not found: the ${VECTEUR_TRIPLET} programs can be built "
                    "but not run here. On Debian or Ubuntu: sudo apt-get install qemu-user")
endif()
