# For the cross toolchain files, once VECTEUR_RACINE_CROISEE names the cross
# package's root (/usr/<triplet>): the target's libraries, headers and CMake
# packages are looked for there and in the folders CMAKE_PREFIX_PATH names
# (an unpacked Windows ZIP, for one), never in this machine's own; the
# programs that build, on this machine.
set(CMAKE_FIND_ROOT_PATH ${VECTEUR_RACINE_CROISEE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
