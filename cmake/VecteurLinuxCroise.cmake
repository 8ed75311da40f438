# Shared part of the Linux cross toolchain files: the toolchain file of an
# architecture sets VECTEUR_TRIPLET (the GNU triplet of Debian's cross
# packages) and CMAKE_SYSTEM_PROCESSOR, then includes this file.
#
# The compiler is Debian's cross g++ for the triplet (g++-<triplet>) unless
# one is chosen: with -DCMAKE_CXX_COMPILER=clang++ clang builds for the
# triplet, with the cross g++'s headers and libraries. CTest starts every test
# program through the runner that VecteurLanceur.cmake gives for the triplet.
set(CMAKE_SYSTEM_NAME Linux)

if(NOT CMAKE_CXX_COMPILER)
    find_program(CMAKE_CXX_COMPILER NAMES ${VECTEUR_TRIPLET}-g++)
    find_program(CMAKE_C_COMPILER NAMES ${VECTEUR_TRIPLET}-gcc)
    if(NOT CMAKE_CXX_COMPILER OR NOT CMAKE_C_COMPILER)
        message(FATAL_ERROR "The cross compiler for ${VECTEUR_TRIPLET} was not found. "
                            "On Debian or Ubuntu, as root: apt-get install g++-${VECTEUR_TRIPLET}")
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

set(VECTEUR_RACINE_CROISEE /usr/${VECTEUR_TRIPLET})
include(${CMAKE_CURRENT_LIST_DIR}/VecteurRacineCroisee.cmake)

# How CTest runs the target's programs here: the table of VecteurLanceur.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/VecteurLanceur.cmake)
vecteur_lanceur(${VECTEUR_TRIPLET} CMAKE_CROSSCOMPILING_EMULATOR)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(WARNING "${CMAKE_CROSSCOMPILING_EMULATOR_MANQUE} not found: the ${VECTEUR_TRIPLET} "
                    "programs can be built but not run here. On Debian or Ubuntu, as root: "
                    "apt-get install qemu-user")
endif()
