# Every way a project can take Vecteur, each the test consommateurs.<way>,
# which runs facons.sh <way> in a work folder of its own: each way builds all
# it needs there, so that the ways run side by side and in any order. Included
# by tests/CMakeLists.txt; where vecteur_natif_laisse holds a reason (a cross
# build), each is listed as left out for it.
set(vecteur_facons
    # find_package(vecteur) and find_package(Vecteur) on the installed package
    paquet
    # BUILD_SHARED_LIBS=ON: a shared library that exports the constants, consumed
    partagee
    # add_subdirectory of the whole source tree
    arbre
    # add_subdirectory(vecteur) from a copy of vecteur/ alone
    copie
    # FetchContent from a git repository, whole or its vecteur/ folder
    fetchcontent
    # the public include folder holds the header alone
    publique
    # a copy of vecteur/ kept whole, README's plain command and a hostile one
    dossier
    # the two files copied flat beside the program, README's plain command and a hostile one
    plat
    # a project that adds Vecteur installs its files, and Vecteur's only when asked
    installation
    # README.md's commands remove what cmake --install put in a prefix
    desinstallation)
set(laisse "${vecteur_natif_laisse}")
if(NOT laisse AND NOT VECTEUR_BASH)
    set(laisse "${sans_bash}")
endif()
foreach(facon IN LISTS vecteur_facons)
    set(test consommateurs.${facon})
    if(laisse)
        vecteur_test_laisse(${test} "${laisse}")
    else()
        add_test(NAME ${test} COMMAND ${VECTEUR_BASH} ${CMAKE_CURRENT_LIST_DIR}/facons.sh ${facon}
                                      ${CMAKE_CURRENT_BINARY_DIR}/consommateurs/${facon})
        # The longest, fetchcontent, builds four consumers and a copy of the
        # tree: some 20 seconds, minutes on a busy machine.
        set_tests_properties(${test} PROPERTIES TIMEOUT 600)
    endif()
    set_tests_properties(${test} PROPERTIES LABELS "consumers;once")
endforeach()
