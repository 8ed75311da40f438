# 64-bit little-endian POWER Linux (Debian/Ubuntu: g++-powerpc64le-linux-gnu), cross-built on
# any Linux machine; the tests run under qemu-ppc64le.
set(VECTEUR_TRIPLET powerpc64le-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/VecteurLinuxCroise.cmake)
