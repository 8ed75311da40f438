# Read by cpack for each package it makes. The Debian package must come from a
# build configured for the /usr prefix: only then are the library folder and the
# lintian notes Debian's. Any other build would make a .deb whose files sit in
# the wrong folders, so it is refused.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_VECTEUR_INSTALL_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR
        "The .deb needs a build configured with CMAKE_INSTALL_PREFIX=/usr, this one has "
        "'${CPACK_VECTEUR_INSTALL_PREFIX}': use cmake --workflow --preset package")
endif()

# Every time stamp in the packages is SOURCE_DATE_EPOCH (VecteurPackaging.cmake
# chose it): cpack's archives take it from the environment.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND DEFINED CPACK_VECTEUR_SOURCE_DATE_EPOCH)
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_VECTEUR_SOURCE_DATE_EPOCH}")
endif()
