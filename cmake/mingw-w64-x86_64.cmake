# Cross-builds the Windows console program from Linux with mingw-w64
# (Debian/Ubuntu: g++-mingw-w64-x86-64-posix). Programs built this way run
# here under Wine, which CTest uses as the emulator for the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VECTEUR_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${VECTEUR_MINGW_PREFIX}-gcc-posix ${VECTEUR_MINGW_PREFIX}-gcc)
find_program(VECTEUR_MINGW_GXX NAMES ${VECTEUR_MINGW_PREFIX}-g++-posix ${VECTEUR_MINGW_PREFIX}-g++)
find_program(CMAKE_RC_COMPILER NAMES ${VECTEUR_MINGW_PREFIX}-windres)
if(NOT VECTEUR_MINGW_GXX)
    message(FATAL_ERROR "mingw-w64 not found. On Debian or Ubuntu, as root: apt-get install g++-mingw-w64-x86-64-posix")
endif()
# The C++ compiler is mingw-w64's g++, unless a toolchain file that includes
# this one chose another (clang-mingw-w64-x86_64.cmake).
if(NOT CMAKE_CXX_COMPILER)
    set(CMAKE_CXX_COMPILER ${VECTEUR_MINGW_GXX})
endif()

set(VECTEUR_RACINE_CROISEE /usr/${VECTEUR_MINGW_PREFIX})
include(${CMAKE_CURRENT_LIST_DIR}/VecteurRacineCroisee.cmake)

# Every program of this build, the tests and the programs of projects that use
# this toolchain too, is one self-contained .exe, which Wine runs with no DLL
# search path.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# Wine runs the test programs, quietly, in a prefix of this build's own, and
# without a display: whatever display the caller has, no window opens there and
# the results do not depend on it. The console window test brings its own.
find_program(VECTEUR_WINE NAMES wine wine64)
if(VECTEUR_WINE)
    set(VECTEUR_WINE_PREFIXE ${CMAKE_BINARY_DIR}/wineprefix)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${CMAKE_COMMAND} -E env --unset=DISPLAY WINEPREFIX=${VECTEUR_WINE_PREFIXE}
        WINEDEBUG=-all ${VECTEUR_WINE})
endif()
