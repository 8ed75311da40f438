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
#
# Wine maps Windows' shared user data at the fixed address 0x7ffe0000. A Wine
# without its preloader (Debian's has none) finds there whatever Linux put
# first: the loader sits at 0x7d000000 and the kernel starts its heap at a
# random place in the GiB above it, over that page in about 1 start in 7,700;
# Wine then ends with status 1 before the program runs, its message
# ("failed to map the shared user data") hidden by WINEDEBUG=-all. Without
# address randomization (setarch -R, inherited by the programs Wine starts) the
# heap follows the loader, far from it. VECTEUR_WINE_COMMANDE is how the tests
# start Wine.
find_program(VECTEUR_WINE NAMES wine wine64)
find_program(VECTEUR_SETARCH setarch)
if(VECTEUR_WINE)
    set(VECTEUR_WINE_PREFIXE ${CMAKE_BINARY_DIR}/wineprefix)
    set(VECTEUR_WINE_COMMANDE ${VECTEUR_WINE})
    if(VECTEUR_SETARCH)
        set(VECTEUR_WINE_COMMANDE ${VECTEUR_SETARCH} -R ${VECTEUR_WINE})
    endif()
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${CMAKE_COMMAND} -E env --unset=DISPLAY WINEPREFIX=${VECTEUR_WINE_PREFIXE}
        WINEDEBUG=-all ${VECTEUR_WINE_COMMANDE})
endif()
