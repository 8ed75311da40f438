# The Windows build and its tests, run under Wine as one test of the native
# suite (suite.cmake). Without mingw-w64, Wine or Python that test is skipped,
# and leaves its reason, the packages to install, where the suite prints the
# reasons of the tests it left out (cmake/VecteurTestLaisse.cmake).
# usage: vecteur_suite_windows(<Vecteur's source folder>)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/VecteurTestLaisse.cmake)
function(vecteur_suite_windows source)
    add_test(NAME windows.suite
             COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${source}
                     -DRAISON=${VECTEUR_RAISONS}/windows.suite.txt
                     -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/suite.cmake)
    set_tests_properties(windows.suite PROPERTIES SKIP_REGULAR_EXPRESSION "Windows tests skipped"
                                                  TIMEOUT 1200)
endfunction()
