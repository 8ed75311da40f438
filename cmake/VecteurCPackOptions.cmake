# Read by cpack for each package it makes. Each package comes from a build
# configured for its platform's layout, and any other build is refused, since
# its files would sit in the wrong folders:
#  - the Debian packages from a build for the /usr prefix, the only one whose
#    library folder (lib/<multiarch>) and documents are Debian's;
#  - the .tar.gz from a build with the generic library folder, lib/.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_VECTEUR_INSTALL_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR
        "The .deb needs a build configured with CMAKE_INSTALL_PREFIX=/usr, this one has "
        "'${CPACK_VECTEUR_INSTALL_PREFIX}': use cmake --workflow --preset package-deb")
endif()
# The Debian split has no package for a shared library (libvecteur1): the
# .deb packages hold the static one.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_VECTEUR_GENRE_BIBLIOTHEQUE STREQUAL "SHARED_LIBRARY")
    message(FATAL_ERROR
        "The .deb packages hold the static library, this build makes a shared one "
        "(BUILD_SHARED_LIBS=ON): configure it with -DBUILD_SHARED_LIBS=OFF")
endif()
if(CPACK_GENERATOR STREQUAL "TGZ" AND NOT CPACK_VECTEUR_INSTALL_LIBDIR STREQUAL "lib")
    message(FATAL_ERROR
        "The .tar.gz needs a build configured with CMAKE_INSTALL_LIBDIR=lib, this one has "
        "'${CPACK_VECTEUR_INSTALL_LIBDIR}': use cmake --workflow --preset package-tgz")
endif()

# What cpack needs to write the .deb's control fields right, looked for on the
# PATH before it installs anything: without dpkg it would name the
# architecture i386, without file it stops with a message that names no
# package, without dpkg-shlibdeps it would leave the program's Depends field
# empty, saying so only in passing.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(vecteur_manque "")
    foreach(outil_paquet dpkg:dpkg file:file dpkg-shlibdeps:dpkg-dev)
        string(REPLACE ":" ";" outil_paquet ${outil_paquet})
        list(GET outil_paquet 0 outil)
        list(GET outil_paquet 1 paquet)
        find_program(VECTEUR_OUTIL_${outil} ${outil} NO_CACHE NO_CMAKE_SYSTEM_PATH)
        if(NOT VECTEUR_OUTIL_${outil})
            list(APPEND vecteur_manque ${outil})
            list(APPEND vecteur_paquets_manquants ${paquet})
        endif()
    endforeach()
    if(vecteur_manque)
        list(JOIN vecteur_manque ", " vecteur_manque)
        list(REMOVE_DUPLICATES vecteur_paquets_manquants)
        list(JOIN vecteur_paquets_manquants " " vecteur_paquets_manquants)
        message(FATAL_ERROR "The .deb packages need ${vecteur_manque} on the PATH, with which "
                            "cpack writes their architecture and the program's dependencies. "
                            "Install them: apt-get install ${vecteur_paquets_manquants}")
    endif()
    # The -dev package rightly depends on nothing; cpack would print a line
    # saying so, which reads like a warning. Its status lines are all it
    # leaves out: its notices, warnings and errors still show.
    set(CMAKE_MESSAGE_LOG_LEVEL NOTICE)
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
