# Packages made by CPack from the install rules:
#  - on Windows, vecteur-<version>-win64.zip: bin\vecteur-demo.exe, README.txt,
#    and the header, static library and CMake package, so the ZIP is the SDK too;
#  - on Linux, a .tar.gz and a Debian package, vecteur_<version>_<arch>.deb.
# The .deb puts its files under /usr. Configure the build it comes from with
# CMAKE_INSTALL_PREFIX=/usr (the `package` preset does): GNUInstallDirs then
# gives Debian's folders, such as lib/<multiarch triplet> for the library and
# its CMake package, where find_package and pkg-config look.
include(GNUInstallDirs)

set(VECTEUR_PACKAGE_MAINTAINER
    "Vecteur maintainers <maintainers@users.noreply.c-seed-8101a55d.example>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME vecteur)
set(CPACK_PACKAGE_VENDOR "Vecteur developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "exact single-precision 3D vector type for C++17, with a console demo")
# One paragraph, in lines that fit the 80 columns Debian's tools show.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Vecteur is a small C++17 value type for vectors of three-dimensional space"
       "with single-precision components: sum, scalar product, vector product,"
       "equality and display, each result the exact IEEE single-precision one, also"
       "in programs built with fast-math flags. This package holds the vecteur-demo"
       "console program, which shows the type at work, the header, the static"
       "library, and the CMake package that find_package(vecteur) uses.")
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_STRIP_FILES ON)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR TGZ DEB)
endif()

# Debian package.
set(CPACK_DEBIAN_PACKAGE_NAME vecteur)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VECTEUR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The program's run-time dependencies (C and C++ runtimes), as dpkg-shlibdeps
# finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(vecteur_paquets ${PROJECT_SOURCE_DIR}/paquets)
set(vecteur_licence_source ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vecteur_licence_source})
if(WIN32)
    # The ZIP opens on this text: what the program is and how to start it.
    # Notepad and the Explorer preview want CR LF line ends; so does the
    # licence beside it.
    configure_file(${vecteur_paquets}/README.txt.in ${PROJECT_BINARY_DIR}/paquets/README.txt
                   @ONLY NEWLINE_STYLE CRLF)
    configure_file(${vecteur_licence_source} ${PROJECT_BINARY_DIR}/paquets/LICENSE.txt
                   @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${PROJECT_BINARY_DIR}/paquets/README.txt
                  ${PROJECT_BINARY_DIR}/paquets/LICENSE.txt DESTINATION .)
elseif(UNIX)
    # Debian's copyright file, in its machine-readable format, built from
    # LICENSE so that the licence is written in one place: its copyright line
    # for the Copyright field, the rest as the License paragraph's text, each
    # line indented by one blank and each empty line written " .".
    file(STRINGS ${vecteur_licence_source} vecteur_lignes)
    list(FILTER vecteur_lignes INCLUDE REGEX "^Copyright \\(c\\) ")
    list(LENGTH vecteur_lignes n)
    if(NOT n EQUAL 1)
        message(FATAL_ERROR "LICENSE must have one line \"Copyright (c) <years> <holders>\"")
    endif()
    string(REGEX REPLACE "^Copyright \\(c\\) " "" vecteur_copyright "${vecteur_lignes}")
    file(READ ${vecteur_licence_source} vecteur_licence)
    string(REGEX REPLACE "^.*\nCopyright \\(c\\) [^\n]*\n+" "" vecteur_licence
                         "${vecteur_licence}")
    string(STRIP "${vecteur_licence}" vecteur_licence)
    string(REGEX REPLACE "\n\n" "\n.\n" vecteur_licence "${vecteur_licence}")
    string(REPLACE "\n" "\n " vecteur_licence " ${vecteur_licence}")
    configure_file(${vecteur_paquets}/copyright.in ${PROJECT_BINARY_DIR}/paquets/copyright @ONLY)

    # What Debian's policy wants beside the files: a copyright file, a
    # changelog and a manual page, compressed without a time stamp so that the
    # package is the same from one build to the next. The changelog's newest
    # entry names the version: it must be this project's.
    file(STRINGS ${vecteur_paquets}/changelog vecteur_entree LIMIT_COUNT 1)
    if(NOT vecteur_entree MATCHES "^vecteur \\(${PROJECT_VERSION}\\) ")
        message(FATAL_ERROR "paquets/changelog starts with '${vecteur_entree}': "
                            "add an entry for version ${PROJECT_VERSION}")
    endif()
    find_program(VECTEUR_GZIP gzip REQUIRED)
    configure_file(${vecteur_paquets}/vecteur-demo.1 ${PROJECT_BINARY_DIR}/paquets/vecteur-demo.1
                   @ONLY)
    foreach(source IN ITEMS ${vecteur_paquets}/changelog ${PROJECT_BINARY_DIR}/paquets/vecteur-demo.1)
        cmake_path(GET source FILENAME nom)
        execute_process(COMMAND ${VECTEUR_GZIP} -9nc INPUT_FILE ${source}
                        OUTPUT_FILE ${PROJECT_BINARY_DIR}/paquets/${nom}.gz COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vecteur_paquets}/changelog
                                                                   ${vecteur_paquets}/vecteur-demo.1)
    install(FILES ${PROJECT_BINARY_DIR}/paquets/copyright ${PROJECT_BINARY_DIR}/paquets/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DOCDIR})
    # Lintian's notes on what the Debian package does on purpose, with the
    # reasons; they name the files by their paths under /usr.
    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
        configure_file(${vecteur_paquets}/lintian-overrides.in
                       ${PROJECT_BINARY_DIR}/paquets/vecteur @ONLY)
        install(FILES ${PROJECT_BINARY_DIR}/paquets/vecteur
                DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides)
    endif()
    if(TARGET vecteur-demo)
        install(FILES ${PROJECT_BINARY_DIR}/paquets/vecteur-demo.1.gz
                DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
endif()

# Reproducible packages, as Debian expects: the same sources give the same
# bytes, whenever and wherever they are built. Every time stamp a package holds
# (its archive entries, the .deb's members, the .exe's PE header) is
# SOURCE_DATE_EPOCH: the environment's when it sets one at configure time,
# otherwise the time of the last commit. cpack reads it from its own
# environment (VecteurCPackOptions.cmake sets it there); so does the strip it
# runs on the files it packs (CPACK_STRIP_FILES), which writes it into the
# .exe's PE header. Build paths do not reach the packages: the objects name
# their sources without a folder, and archives of objects hold no dates.
set(vecteur_epoque "$ENV{SOURCE_DATE_EPOCH}")
if(vecteur_epoque STREQUAL "")
    find_package(Git QUIET)
    if(Git_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE vecteur_epoque
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
endif()
if(vecteur_epoque MATCHES "^[0-9]+$")
    set(CPACK_VECTEUR_SOURCE_DATE_EPOCH ${vecteur_epoque})
else()
    message(STATUS "Neither SOURCE_DATE_EPOCH nor a git commit: "
                   "the packages carry the time they are made")
endif()

set(CPACK_VECTEUR_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/VecteurCPackOptions.cmake)

include(CPack)
