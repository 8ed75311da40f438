# IBM Z Linux, big-endian (Debian/Ubuntu: g++-s390x-linux-gnu), cross-built on
# any Linux machine; the tests run under qemu-s390x.
set(VECTEUR_TRIPLET s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/VecteurLinuxCroise.cmake)
