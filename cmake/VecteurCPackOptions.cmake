# Read by cpack for each package it makes. Each package comes from a build
# configured for its platform's layout, and any other build is refused, since
# its files would sit in the wrong folders:
#  - the Debian packages from a build for the /usr prefix, the only one whose
#    library folder (lib/<multiarch>) and documents are Debian's;
#  - the .tar.gz from a build with the generic library folder, lib/.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_VECTEUR_INSTALL_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR
        "The .deb needs a build configured with CMAKE_INSTALL_PREFIX=/usr, this one has "
        "'${CPACK_VECTEUR_INSTALL_PREFIX}': use cmake --workflow --preset package")
endif()
if(CPACK_GENERATOR STREQUAL "TGZ" AND NOT CPACK_VECTEUR_INSTALL_LIBDIR STREQUAL "lib")
    message(FATAL_ERROR
        "The .tar.gz needs a build configured with CMAKE_INSTALL_LIBDIR=lib, this one has "
        "'${CPACK_VECTEUR_INSTALL_LIBDIR}': use cmake --workflow --preset package-tgz")
endif()

# Each Debian package's description starts with its own synopsis
# (VecteurPaquetsDebian.cmake): cpack would put the project's summary in
# front of it, unless the summary is its own default.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CPACK_DEFAULT_PACKAGE_DESCRIPTION_SUMMARY}")
endif()

# Every time stamp in the packages is SOURCE_DATE_EPOCH (VecteurPackaging.cmake
# chose it): cpack's archives take it from the environment.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND DEFINED CPACK_VECTEUR_SOURCE_DATE_EPOCH)
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_VECTEUR_SOURCE_DATE_EPOCH}")
endif()
