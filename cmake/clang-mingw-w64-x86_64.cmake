# Cross-builds the Windows console program from Linux with clang++ for the
# mingw-w64 target (Debian/Ubuntu: clang and g++-mingw-w64-x86-64-posix), so
# that the type's clang code path is built and tested for Windows too. The
# system, the search roots, the static link and Wine as the tests' emulator
# are those of the g++ build, which this file includes.
find_program(VECTEUR_CLANGXX NAMES clang++)
if(NOT VECTEUR_CLANGXX)
    message(FATAL_ERROR "clang++ not found. On Debian or Ubuntu, as root: apt-get install clang")
endif()
set(CMAKE_CXX_COMPILER ${VECTEUR_CLANGXX})
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
set(CMAKE_CXX_COMPILER_TARGET ${VECTEUR_MINGW_PREFIX})

# clang finds the MinGW-w64 runtime's headers and libraries, but not the C++
# library of Debian's mingw-w64 GCC, whose folder is named after its threads
# model (12-posix), not a version. Its g++ says where they are: the C++ header
# folders it searches, and the folder of its libgcc, which holds libstdc++ too.
execute_process(COMMAND ${VECTEUR_MINGW_GXX} -x c++ -E -v -
                INPUT_FILE /dev/null OUTPUT_QUIET ERROR_VARIABLE vecteur_recherche
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "#include <\\.\\.\\.> search starts here:\n(.*)\nEnd of search list"
             vecteur_recherche "${vecteur_recherche}")
string(REGEX REPLACE "\n *" ";" vecteur_recherche "${CMAKE_MATCH_1}")
set(vecteur_entetes_cxx "")
foreach(dossier IN LISTS vecteur_recherche)
    string(STRIP "${dossier}" dossier)
    if(dossier MATCHES "/include/c\\+\\+(/|$)")
        file(REAL_PATH ${dossier} dossier)
        string(APPEND vecteur_entetes_cxx " -isystem ${dossier}")
    endif()
endforeach()
if(vecteur_entetes_cxx STREQUAL "")
    message(FATAL_ERROR "${VECTEUR_MINGW_GXX} names no C++ header folder")
endif()
execute_process(COMMAND ${VECTEUR_MINGW_GXX} -print-libgcc-file-name
                OUTPUT_VARIABLE vecteur_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
cmake_path(GET vecteur_libgcc PARENT_PATH vecteur_bibliotheques)

set(CMAKE_CXX_FLAGS_INIT "${vecteur_entetes_cxx}")
# libstdc++ of the posix threads model needs winpthread, which -pthread links.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -L${vecteur_bibliotheques} -pthread")
