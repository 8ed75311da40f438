# The Debian packages, split as Debian splits a library, one CPack component
# group each:
#  - vecteur-demo: the program and its manual page (vecteur_Demo);
#  - libvecteur-dev: the header, the static library, the CMake package and the
#    pkg-config file (vecteur_Development), what a C++ user installs.
# Each also carries what Debian's policy wants of every package, in a
# component of its own that only the .deb installs: its copyright file and
# changelog in /usr/share/doc/<package>.
# Included by VecteurPackaging.cmake in a build for /usr, which sets
# vecteur_paquets, vecteur_licence_source and vecteur_a_compresser.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VECTEUR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The program's run-time dependencies (C and C++ runtimes), as dpkg-shlibdeps
# finds them; the -dev package has no shared object and depends on nothing.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Debian's copyright file, in its machine-readable format, built from LICENSE
# so that the licence is written in one place: its copyright line for the
# Copyright field, the rest as the License paragraph's text, each line
# indented by one blank and each empty line written " .".
file(STRINGS ${vecteur_licence_source} vecteur_lignes)
list(FILTER vecteur_lignes INCLUDE REGEX "^Copyright \\(c\\) ")
list(LENGTH vecteur_lignes n)
if(NOT n EQUAL 1)
    message(FATAL_ERROR "LICENSE must have one line \"Copyright (c) <years> <holders>\"")
endif()
string(REGEX REPLACE "^Copyright \\(c\\) " "" vecteur_copyright "${vecteur_lignes}")
file(READ ${vecteur_licence_source} vecteur_licence)
string(REGEX REPLACE "^.*\nCopyright \\(c\\) [^\n]*\n+" "" vecteur_licence "${vecteur_licence}")
string(STRIP "${vecteur_licence}" vecteur_licence)
string(REGEX REPLACE "\n\n" "\n.\n" vecteur_licence "${vecteur_licence}")
string(REPLACE "\n" "\n " vecteur_licence " ${vecteur_licence}")
configure_file(${vecteur_paquets}/copyright.in ${PROJECT_BINARY_DIR}/paquets/copyright @ONLY)

# The Debian changelog, whose newest entry VecteurPackaging.cmake checked.
list(APPEND vecteur_a_compresser ${vecteur_paquets}/changelog)

# vecteur_paquet_debian(GROUP PACKAGE SECTION COMPONENT DESCRIPTION...): the
# package PACKAGE made of COMPONENT and its Debian files; DESCRIPTION is its
# synopsis, then the lines of its one paragraph, in 80 columns.
function(vecteur_paquet_debian groupe paquet section composant)
    string(TOUPPER ${groupe} g)
    string(TOUPPER ${composant} c)
    set(CPACK_COMPONENT_${c}_GROUP ${groupe} PARENT_SCOPE)
    set(CPACK_COMPONENT_${c}_DEBIAN_GROUP ${groupe} PARENT_SCOPE)
    set(CPACK_DEBIAN_${g}_PACKAGE_NAME ${paquet} PARENT_SCOPE)
    set(CPACK_DEBIAN_${g}_PACKAGE_SECTION ${section} PARENT_SCOPE)
    string(JOIN "\n" description ${ARGN})
    set(CPACK_DEBIAN_${g}_DESCRIPTION "${description}" PARENT_SCOPE)
    set(CPACK_COMPONENTS_ALL ${CPACK_COMPONENTS_ALL} ${composant} ${composant}_Debian PARENT_SCOPE)
    install(FILES ${PROJECT_BINARY_DIR}/paquets/copyright ${PROJECT_BINARY_DIR}/paquets/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${paquet} COMPONENT ${composant}_Debian
            EXCLUDE_FROM_ALL)
endfunction()

set(CPACK_COMPONENTS_ALL "")
if(TARGET vecteur-demo)
    vecteur_paquet_debian(demo vecteur-demo misc vecteur_Demo
        "console demonstration of the Vecteur 3D vector type"
        "vecteur-demo shows Vecteur, a small C++17 value type for vectors of"
        "three-dimensional space with single-precision components, at work: it"
        "builds a few vectors, adds them, takes their scalar and vector products,"
        "compares them, writes the results in twenty lines of French and waits"
        "for one key.")
endif()
vecteur_paquet_debian(dev libvecteur-dev libdevel vecteur_Development
    "exact single-precision 3D vector type for C++17"
    "Vecteur is a small C++17 value type for vectors of three-dimensional space"
    "with single-precision components: sum, scalar product, vector product,"
    "equality and display, each result the exact IEEE single-precision one."
    "This package holds the header, the static library, the CMake package that"
    "find_package(vecteur) uses and the pkg-config file.")
