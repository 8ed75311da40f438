# A toolchain file whose compiler comes with arguments: CHAINE, then ARGUMENTS.
set(CMAKE_CXX_COMPILER ${CHAINE} ${ARGUMENTS})
