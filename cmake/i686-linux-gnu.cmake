# 32-bit x86 Linux build on a 64-bit host with multilib (Debian/Ubuntu:
# g++-multilib). The compiler is the one chosen as usual (CXX=clang++ ...).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
