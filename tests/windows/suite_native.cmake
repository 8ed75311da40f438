# The Windows build and its tests, run under Wine as one test of the native
# suite (suite.cmake). Without mingw-w64, Wine or Python that test is skipped,
# and leaves its reason, the packages to install, where the suite prints the
# reasons of the tests it left out (cmake/VecteurTestLaisse.cmake). The
# native build makes the Windows build beside its own (construction.cmake).
# usage: vecteur_suite_windows(<Vecteur's source folder>)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/VecteurTestLaisse.cmake)
function(vecteur_suite_windows source)
    add_test(NAME windows.suite
             COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${source}
                     -DRAISON=${VECTEUR_RAISONS}/windows.suite.txt
                     -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/suite.cmake)
    set_tests_properties(windows.suite PROPERTIES SKIP_REGULAR_EXPRESSION "Windows tests skipped"
                                                  TIMEOUT 1200)
    # Where the tools are at hand, the Windows build starts with the native one.
    find_program(VECTEUR_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
    find_program(VECTEUR_WINE_NATIF NAMES wine wine64)
    if(VECTEUR_MINGW_CXX AND VECTEUR_WINE_NATIF)
        add_custom_target(windows-x64 ALL
                          COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${source}
                                  -DJOURNAL=${CMAKE_CURRENT_BINARY_DIR}/windows-x64.log
                                  -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/construction.cmake
                          COMMENT "Building for Windows (build/windows-x64)" VERBATIM)
    endif()
endfunction()
