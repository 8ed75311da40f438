# 32-bit x86 Linux (Debian/Ubuntu: g++-i686-linux-gnu), cross-built on
# any Linux machine. A 64-bit x86 kernel runs the tests itself, through the
# cross package's loader: no multilib needed. Elsewhere they run under
# qemu-i386, where (qemu 7.2) the child of a fork in a dynamically linked
# program hangs, so the demo's process tests cannot pass there.
set(VECTEUR_TRIPLET i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/VecteurLinuxCroise.cmake)
