# The Windows build and its tests, run under Wine as one test of the native
# suite (suite.cmake). Without mingw-w64, Wine or Python that test is skipped,
# and CTest shows nothing of a skipped test's output: the suite leaves its
# reason, the packages to install, in a file, and a post-test command of the
# top build folder's CTestCustom.cmake prints it after the tests.
# usage: vecteur_suite_windows(<Vecteur's source folder>)
function(vecteur_suite_windows source)
    set(ici ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    set(raison ${CMAKE_CURRENT_BINARY_DIR}/windows_suite_raison.txt)
    add_test(NAME windows.suite
             COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${source} -DRAISON=${raison}
                     -P ${ici}/suite.cmake)
    set_tests_properties(windows.suite PROPERTIES SKIP_REGULAR_EXPRESSION "Windows tests skipped"
                                                  TIMEOUT 1200)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/CTestCustom.cmake @ONLY CONTENT
         "set(CTEST_CUSTOM_POST_TEST \"\\\"@CMAKE_COMMAND@\\\" \\\"-DRAISON=@raison@\\\" -P \\\"@ici@/raison.cmake\\\"\")\n")
endfunction()
