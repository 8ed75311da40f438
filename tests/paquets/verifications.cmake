# What each package must hold and do, on the packages themselves: each check
# the test paquets.<name>, which runs verifier.sh <check> <args>. The test
# paquets.construire makes the packages with the package presets, and
# paquets.construire_copies builds them again from two clones and two source
# tarballs of the tree: CTest runs them first (fixtures) for the checks that
# read what they made. Each check works in a folder of its own, so that they
# run side by side. Included by tests/CMakeLists.txt; where
# vecteur_natif_laisse holds a reason (a cross build), each is listed as left
# out for it.
#
# The checks, "name|check args", each under what it checks.
set(vecteur_verifications_paquets
    # holds the program, README.txt, the header and the library, and no other file
    "zip.fichiers|fichiers zip"
    # README.txt, CR LF, says how to start it, names the oldest Windows
    "zip.readme|readme_zip"
    # README.txt names the DLLs a program built with MinGW's defaults needs
    "zip.dll|dll_zip"
    # LICENSE.txt, the MIT licence of LICENSE with CR LF line ends
    "zip.licence|licence zip"
    # its exe alone runs under Wine without a console, CR LF lines, status 0
    "zip.exe_seul|exe_seul"
    # a Windows program built against it with fast-math flags is exact
    "zip.sdk|sdk_zip"
    # a build of Vecteur as a DLL (BUILD_SHARED_LIBS=ON) is refused, saying what to change
    "zip.dll_refusee|dll_refusee"
    # vecteur-demo's control fields (dpkg-deb --field)
    "demo.champs|champs_deb demo"
    # libvecteur-dev's control fields (dpkg-deb --field)
    "dev.champs|champs_deb dev"
    # vecteur-demo's files, the program and its manual page, nothing outside /usr
    "demo.fichiers|fichiers demo"
    # libvecteur-dev's files, header, library, CMake and pkg-config, nothing outside /usr
    "dev.fichiers|fichiers dev"
    # vecteur-demo after dpkg -x: its program writes the twenty lines, status 0
    "demo.programme|programme deb"
    # vecteur-demo's manual page names the version, the source page no template token
    "demo.pages_man|pages_man"
    # libvecteur-dev: find_package(vecteur <version>) accepts and refuses
    "dev.versions|versions"
    # libvecteur-dev's consumers, find_package(vecteur) and (Vecteur), fast-math flags: exact, see the version
    "dev.consommateur|consommateur deb"
    # libvecteur-dev: pkg-config finds vecteur.pc, a build with its flags is exact
    "dev.pkgconfig|pkgconfig_deb"
    # vecteur-demo's copyright file, machine-readable, holds the MIT licence
    "demo.licence|licence demo"
    # libvecteur-dev's copyright file, machine-readable, holds the MIT licence
    "dev.licence|licence dev"
    # lintian reports no error and no warning on vecteur-demo
    "demo.lintian|lintian_deb demo"
    # lintian reports no error and no warning on libvecteur-dev
    "dev.lintian|lintian_deb dev"
    # each .deb installs and removes alone and beside the other (dpkg --root)
    "deb.dpkg|installation_dpkg"
    # cpack refuses a .deb from a build configured for another prefix
    "deb.hors_usr|deb_hors_usr"
    # cpack refuses the .deb packages from a build of the shared library (BUILD_SHARED_LIBS=ON)
    "deb.partagee|deb_partagee"
    # cpack refuses the .deb packages without dpkg, file or dpkg-shlibdeps, naming the package
    "deb.outils|outils_deb"
    # the .deb packages' workflow prints no warning
    "deb.sortie|sortie_deb"
    # the .tar.gz's files in lib/, nothing Debian's, nothing outside its top folder
    "tgz.fichiers|fichiers tgz"
    # the .tar.gz unpacked: its program writes the twenty lines, status 0
    "tgz.programme|programme tgz"
    # the .tar.gz's LICENSE is the MIT licence of LICENSE
    "tgz.licence|licence tgz"
    # consumers, find_package(vecteur) and (Vecteur), against the unpacked .tar.gz, exact
    "tgz.consommateur|consommateur tgz"
    # cpack refuses a .tar.gz from the build for /usr, whose folders are Debian's
    "tgz.usr|tgz_usr"
    # the package paths README.md and BUILDING.md name are the packages'
    "docs.chemins|chemins_documents")
# Those that also read the copies paquets.construire_copies built.
set(vecteur_verifications_copies
    # the source tarball's paquets/date-source holds the commit time
    "export.date|date_archive"
    # the ZIP is reproducible: the same bytes from two clones and two source tarballs
    "zip.reproductible|reproductible zip"
    # vecteur-demo is reproducible: the same bytes from two clones and two source tarballs
    "demo.reproductible|reproductible demo"
    # libvecteur-dev is reproducible: the same bytes from two clones and two source tarballs
    "dev.reproductible|reproductible dev"
    # the .tar.gz is reproducible: the same bytes from two clones and two source tarballs
    "tgz.reproductible|reproductible tgz")

# The two that make what the others read: the packages (and, without the
# native suite's Windows tree, that tree), and the copies of the tree.
set(vecteur_verifications_construction "construire|construire" "construire_copies|construire_copies")

# The packages are made in the tests' own folder; the ZIP in the native
# suite's Windows tree where it has one (tests/CMakeLists.txt), rather than by
# building that tree twice.
set(laisse "${vecteur_natif_laisse}")
if(NOT laisse AND NOT VECTEUR_BASH)
    set(laisse "${sans_bash}")
endif()
set(environnement VECTEUR_PAQUETS_SORTIE=${CMAKE_CURRENT_BINARY_DIR}/paquets/verifier)
if(TARGET windows-x64)
    list(APPEND environnement VECTEUR_ARBRE_WINDOWS=${arbre_windows})
endif()
# What the checks of each group read, made by the tests of the same names.
set(fixtures_paquets paquets.construire)
set(fixtures_copies paquets.construire paquets.construire_copies)
foreach(groupe IN ITEMS construction paquets copies)
    foreach(ligne IN LISTS vecteur_verifications_${groupe})
        string(REPLACE "|" ";" ligne "${ligne}")
        list(GET ligne 0 test)
        list(GET ligne 1 commande)
        set(test paquets.${test})
        if(laisse)
            vecteur_test_laisse(${test} "${laisse}")
        else()
            separate_arguments(commande UNIX_COMMAND "${commande}")
            add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -E env ${environnement}
                                          ${VECTEUR_BASH} ${CMAKE_CURRENT_LIST_DIR}/verifier.sh ${commande})
            if(groupe STREQUAL "construction")
                # Each builds a tree or more from scratch: minutes on a busy machine.
                set_tests_properties(${test} PROPERTIES FIXTURES_SETUP ${test} TIMEOUT 1200)
            else()
                # Seconds each, a few builds of a small project at most.
                set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED "${fixtures_${groupe}}" TIMEOUT 300)
            endif()
        endif()
        set_tests_properties(${test} PROPERTIES LABELS "packages;once")
    endforeach()
endforeach()
