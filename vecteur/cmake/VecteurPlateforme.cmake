# The platform facts of Vecteur's build, each decided here once and used by the
# library target and its pkg-config file, the tests, the demo and the Windows
# toolchain. The file lives in vecteur/ so that a copy of that folder builds
# on its own.

# A MinGW program linked with this is one self-contained .exe: the C++ runtime,
# libgcc and winpthread are linked in, so it needs no DLL that Windows itself
# does not provide.
set(VECTEUR_LIEN_AUTONOME -static)

# vecteur_programme_autonome(TARGET): makes the MinGW program TARGET one
# self-contained .exe; elsewhere nothing to do.
function(vecteur_programme_autonome cible)
    if(MINGW)
        target_link_options(${cible} PRIVATE ${VECTEUR_LIEN_AUTONOME})
    endif()
endfunction()

# vecteur_plateforme(): once the C++ compiler is known, sets in the caller's
# scope:
#  - VECTEUR_GNU: the compiler takes GCC's options (g++, clang++), unlike MSVC
#    and clang-cl, which take MSVC's;
#  - VECTEUR_X86_32: the code is for 32-bit x86, cross-built or built with -m32
#    on a 64-bit x86 machine, where CMAKE_SYSTEM_PROCESSOR names the machine
#    (x86_64, AMD64) and only the pointer size tells;
#  - VECTEUR_DRAPEAUX_SSE: the compile options without which the type cannot
#    run at all: on 32-bit x86, SSE arithmetic instead of x87 and its excess
#    precision (the header refuses x87); elsewhere none. Nothing else: the
#    header is exact whatever the options (see vecteur/CMakeLists.txt).
macro(vecteur_plateforme)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
       OR (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "GNU"))
        set(VECTEUR_GNU TRUE)
    else()
        set(VECTEUR_GNU FALSE)
    endif()
    if(CMAKE_SIZEOF_VOID_P EQUAL 4
       AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86|X86|i[3-6]86|AMD64|amd64|x86_64)$")
        set(VECTEUR_X86_32 TRUE)
    else()
        set(VECTEUR_X86_32 FALSE)
    endif()
    if(VECTEUR_GNU AND VECTEUR_X86_32)
        set(VECTEUR_DRAPEAUX_SSE -msse2 -mfpmath=sse)
    else()
        set(VECTEUR_DRAPEAUX_SSE "")
    endif()
endmacro()
