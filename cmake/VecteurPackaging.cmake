# Packages made by CPack from the install rules, each following its platform's
# conventions:
#  - on Windows, vecteur-<version>-win64.zip: bin\vecteur-demo.exe, README.txt,
#    and the header, static library and CMake package, so the ZIP is the SDK too;
#  - for Debian and Ubuntu, two packages, split as Debian splits a library:
#    vecteur-demo (the program and its manual page) and libvecteur-dev (the
#    header, static library, CMake package and pkg-config file), from a build
#    configured with CMAKE_INSTALL_PREFIX=/usr (the `package-deb` preset), whose
#    folders are Debian's (lib/<multiarch triplet>), where find_package and
#    pkg-config look;
#  - for any Linux system, vecteur-<version>-Linux.tar.gz, from a build with the
#    generic layout (the `package-tgz` preset: lib/), with nothing Debian's in it.
# The install rules put each file in a component: vecteur_Demo (the program and
# its manual page), vecteur_Development (vecteur/CMakeLists.txt), the generic
# documents (vecteur_Documentation), and in a build for /usr the Debian files of
# each package, which only the .deb carries (EXCLUDE_FROM_ALL).
include(GNUInstallDirs)

set(VECTEUR_PACKAGE_MAINTAINER
    "Vecteur maintainers <maintainers@users.noreply.c-seed-8101a55d.example>"
    CACHE STRING "Maintainer named in the Debian packages")

set(CPACK_PACKAGE_NAME vecteur)
set(CPACK_PACKAGE_VENDOR "Vecteur developers")
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_STRIP_FILES ON)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(CPACK_GENERATOR DEB)
else()
    set(CPACK_GENERATOR TGZ)
endif()

set(vecteur_paquets ${PROJECT_SOURCE_DIR}/paquets)
set(vecteur_licence_source ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vecteur_licence_source}
             ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${vecteur_paquets}/changelog)

# The version is the header's (vecteur/cmake/VecteurVersion.cmake); the two
# changelogs' newest entries name it, and every configure checks both, so
# that a release is stopped, with both faults at once, until each has its entry.
string(REPLACE "." "\\." vecteur_version_motif "${PROJECT_VERSION}")
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md vecteur_entree REGEX "^## " LIMIT_COUNT 1)
if(NOT vecteur_entree MATCHES "^## ${vecteur_version_motif}( |$)")
    message(SEND_ERROR "CHANGELOG.md's newest entry is '${vecteur_entree}': "
                       "add an entry '## ${PROJECT_VERSION}' at its top")
endif()
file(STRINGS ${vecteur_paquets}/changelog vecteur_entree LIMIT_COUNT 1)
if(NOT vecteur_entree MATCHES "^vecteur \\(${vecteur_version_motif}\\) ")
    message(SEND_ERROR "paquets/changelog starts with '${vecteur_entree}': add an entry "
                       "'vecteur (${PROJECT_VERSION}) ...' at its top")
endif()

if(WIN32)
    # The ZIP opens on this text: what the program is and how to start it.
    # Notepad and the Explorer preview want CR LF line ends; so does the
    # licence beside it.
    configure_file(${vecteur_paquets}/README.txt.in ${PROJECT_BINARY_DIR}/paquets/README.txt
                   @ONLY NEWLINE_STYLE CRLF)
    configure_file(${vecteur_licence_source} ${PROJECT_BINARY_DIR}/paquets/LICENSE.txt
                   @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${PROJECT_BINARY_DIR}/paquets/README.txt ${PROJECT_BINARY_DIR}/paquets/LICENSE.txt
            DESTINATION . COMPONENT vecteur_Documentation)
elseif(UNIX)
    # The manual page, with the version in its footer: the source folder's
    # page says "vecteur", the installed one "vecteur <version>". Compressed
    # without a time stamp, so that the packages are the same from one build
    # to the next.
    find_program(VECTEUR_GZIP gzip REQUIRED)
    file(READ ${vecteur_paquets}/vecteur-demo.1 vecteur_page)
    string(REGEX REPLACE "^(\\.TH [^\n]* \"vecteur)(\" [^\n]*\n)" "\\1 ${PROJECT_VERSION}\\2"
                         vecteur_page_installee "${vecteur_page}")
    if(vecteur_page_installee STREQUAL vecteur_page)
        message(FATAL_ERROR "paquets/vecteur-demo.1 must start with "
                            "'.TH VECTEUR-DEMO 1 <date> \"vecteur\" ...'")
    endif()
    file(WRITE ${PROJECT_BINARY_DIR}/paquets/vecteur-demo.1 "${vecteur_page_installee}")
    set(vecteur_a_compresser ${PROJECT_BINARY_DIR}/paquets/vecteur-demo.1)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vecteur_paquets}/vecteur-demo.1)
    if(TARGET vecteur-demo)
        install(FILES ${PROJECT_BINARY_DIR}/paquets/vecteur-demo.1.gz
                DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT vecteur_Demo)
    endif()

    # The documents of a generic installation (cmake --install, the .tar.gz):
    # the licence and the changes, as the project writes them.
    install(FILES ${vecteur_licence_source} ${PROJECT_SOURCE_DIR}/CHANGELOG.md
            DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT vecteur_Documentation)

    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
        include(${PROJECT_SOURCE_DIR}/cmake/VecteurPaquetsDebian.cmake)
    endif()

    foreach(source IN LISTS vecteur_a_compresser)
        cmake_path(GET source FILENAME nom)
        execute_process(COMMAND ${VECTEUR_GZIP} -9nc INPUT_FILE ${source}
                        OUTPUT_FILE ${PROJECT_BINARY_DIR}/paquets/${nom}.gz COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endif()

# Reproducible packages, as Debian expects: the same sources give the same
# bytes, whenever and wherever they are built, from a clone or from a source
# tarball (git archive). Every time stamp a package holds (its archive
# entries, the .deb's members, the .exe's PE header) is SOURCE_DATE_EPOCH, the
# first of:
#  - the environment's, when it sets one at configure time;
#  - the commit time that git archive writes into paquets/date-source
#    (export-subst in .gitattributes), in a source tarball;
#  - the time of the last commit, in a clone: only when the source folder is
#    the top of a git work tree, not a tarball unpacked inside another one.
# cpack reads it from its own environment (VecteurCPackOptions.cmake sets it
# there); so does the strip it runs on the files it packs (CPACK_STRIP_FILES),
# which writes it into the .exe's PE header. Build paths do not reach the
# packages: the objects name their sources without a folder, and archives of
# objects hold no dates.
set(vecteur_epoque "$ENV{SOURCE_DATE_EPOCH}")
if(vecteur_epoque STREQUAL "")
    file(STRINGS ${vecteur_paquets}/date-source vecteur_epoque LIMIT_COUNT 1)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vecteur_paquets}/date-source)
endif()
if(NOT vecteur_epoque MATCHES "^[0-9]+$")
    set(vecteur_epoque "")
    find_package(Git QUIET)
    if(Git_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE vecteur_haut
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        file(REAL_PATH "${PROJECT_SOURCE_DIR}" vecteur_source)
        if(vecteur_haut AND EXISTS "${vecteur_haut}")
            file(REAL_PATH "${vecteur_haut}" vecteur_haut)
        endif()
        if(vecteur_haut STREQUAL vecteur_source)
            execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE vecteur_epoque
                            OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        endif()
    endif()
endif()
if(vecteur_epoque MATCHES "^[0-9]+$")
    set(CPACK_VECTEUR_SOURCE_DATE_EPOCH ${vecteur_epoque})
else()
    message(STATUS "Neither SOURCE_DATE_EPOCH, a source tarball's date nor a git commit: "
                   "the packages carry the time they are made")
endif()

# A shared library (BUILD_SHARED_LIBS=ON) is installed in the library folder:
# the installed program finds it from its own folder, wherever the prefix is.
get_target_property(vecteur_genre vecteur TYPE)
if(vecteur_genre STREQUAL "SHARED_LIBRARY" AND TARGET vecteur-demo)
    file(RELATIVE_PATH vecteur_vers_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
    set_target_properties(vecteur-demo PROPERTIES INSTALL_RPATH "$ORIGIN/${vecteur_vers_lib}")
endif()
set(CPACK_VECTEUR_GENRE_BIBLIOTHEQUE ${vecteur_genre})

set(CPACK_VECTEUR_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_VECTEUR_INSTALL_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/VecteurCPackOptions.cmake)

include(CPack)
