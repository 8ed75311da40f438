# 64-bit RISC-V Linux (Debian/Ubuntu: g++-riscv64-linux-gnu), cross-built on
# any Linux machine; the tests run under qemu-riscv64.
set(VECTEUR_TRIPLET riscv64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/VecteurLinuxCroise.cmake)
