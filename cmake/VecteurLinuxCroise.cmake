# The toolchain file of every Linux cross build: VECTEUR_TRIPLET (a cache
# variable, which each target's preset sets) names the target in the table of
# VecteurLanceur.cmake, which gives its processor and how its programs run.
#
# The compiler is Debian's cross g++ for the triplet (g++-<triplet>) unless
# one is chosen: with -DCMAKE_CXX_COMPILER=clang++ clang builds for the
# triplet, with the cross g++'s headers and libraries. CTest starts every test
# program through the table's runner.
include(${CMAKE_CURRENT_LIST_DIR}/VecteurLanceur.cmake)
# try_compile projects read this file too, and get the triplet from here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VECTEUR_TRIPLET)
if(NOT VECTEUR_TRIPLET IN_LIST vecteur_triplets)
    list(JOIN vecteur_triplets ", " connus)
    message(FATAL_ERROR "VECTEUR_TRIPLET is '${VECTEUR_TRIPLET}': give one of ${connus}")
endif()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${vecteur_processeur_${VECTEUR_TRIPLET}})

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

vecteur_lanceur(${VECTEUR_TRIPLET} CMAKE_CROSSCOMPILING_EMULATOR)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(WARNING "${CMAKE_CROSSCOMPILING_EMULATOR_MANQUE} not found: the ${VECTEUR_TRIPLET} "
                    "programs can be built but not run here. On Debian or Ubuntu, as root: "
                    "apt-get install qemu-user")
endif()
