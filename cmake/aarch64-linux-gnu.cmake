# 64-bit ARM Linux (Debian/Ubuntu: g++-aarch64-linux-gnu), cross-built on
# any Linux machine; the tests run under qemu-aarch64.
set(VECTEUR_TRIPLET aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/VecteurLinuxCroise.cmake)
