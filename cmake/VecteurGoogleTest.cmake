# Provides the targets GTest::gtest and GTest::gtest_main for the test suite.
#
# GoogleTest is built from source when a source tree is at hand (Debian and
# Ubuntu ship one in the package googletest), so that it is compiled for the
# same target and with the same flags as the tests: 32-bit, sanitizers, or
# Windows. Otherwise an installed GoogleTest package is used. Nothing is
# downloaded: without either, configuration stops and says what to install.
set(VECTEUR_GTEST_SOURCE_DIR "" CACHE PATH "GoogleTest source tree to build the tests with")

if(NOT VECTEUR_GTEST_SOURCE_DIR AND EXISTS /usr/src/googletest/CMakeLists.txt)
    set(VECTEUR_GTEST_SOURCE_DIR /usr/src/googletest)
endif()

if(VECTEUR_GTEST_SOURCE_DIR)
    if(NOT EXISTS ${VECTEUR_GTEST_SOURCE_DIR}/CMakeLists.txt)
        message(FATAL_ERROR "VECTEUR_GTEST_SOURCE_DIR=${VECTEUR_GTEST_SOURCE_DIR} is not a GoogleTest source tree")
    endif()
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(${VECTEUR_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    if(NOT TARGET GTest::gtest)
        add_library(GTest::gtest ALIAS gtest)
        add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
else()
    if(NOT CMAKE_CROSSCOMPILING)
        find_package(GTest CONFIG QUIET)
    endif()
    if(NOT TARGET GTest::gtest)
        message(FATAL_ERROR
            "The tests need GoogleTest. On Debian or Ubuntu, as root: apt-get install googletest. "
            "Elsewhere install GoogleTest, or pass -DVECTEUR_GTEST_SOURCE_DIR=<its source tree>, "
            "or configure with -DVECTEUR_BUILD_TESTS=OFF.")
    endif()
endif()

# vecteur_tests_google(<target> [TEST_PREFIX <prefix>] [TEST_FILTER <filter>] [LABEL <label>]):
# each GoogleTest case of the target is a CTest test of its own, its name
# after VECTEUR_PREFIXE_TESTS and the prefix, with the label. Each case
# starts the program on its own, except under Wine, where one start costs
# seconds: there the program runs once (a test named after the target) and
# each case's test reads its result (VecteurGoogleTestUneFois.cmake).
function(vecteur_tests_google cible)
    cmake_parse_arguments(PARSE_ARGV 1 gt "" "TEST_PREFIX;TEST_FILTER;LABEL" "")
    set(gt_TEST_PREFIX "${VECTEUR_PREFIXE_TESTS}${gt_TEST_PREFIX}")
    if(NOT VECTEUR_WINE OR NOT CMAKE_CROSSCOMPILING_EMULATOR)
        # Rows are named: their name alone, without the value GoogleTest prints
        # after it, so that a test reads on one line.
        set(options DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
        if(gt_LABEL)
            list(APPEND options PROPERTIES LABELS ${gt_LABEL})
        endif()
        foreach(option IN ITEMS TEST_PREFIX TEST_FILTER)
            if(gt_${option})
                list(APPEND options ${option} ${gt_${option}})
            endif()
        endforeach()
        gtest_discover_tests(${cible} ${options})
        return()
    endif()
    if(gt_TEST_FILTER)
        message(FATAL_ERROR "vecteur_tests_google: no TEST_FILTER under Wine")
    endif()
    set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VecteurGoogleTestUneFois.cmake)
    set(base ${CMAKE_CURRENT_BINARY_DIR}/${cible})
    add_custom_command(TARGET ${cible} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DMODE=lister -DLISTE=${base}_liste.json -DDISQUE=Z: -P ${script} --
                ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${cible}>
        BYPRODUCTS ${base}_liste.json VERBATIM)
    file(GENERATE OUTPUT ${base}_tests.cmake CONTENT
         "set(CIBLE [==[${VECTEUR_PREFIXE_TESTS}${cible}]==])
set(PREFIXE [==[${gt_TEST_PREFIX}]==])
set(LISTE [==[${base}_liste.json]==])
set(RAPPORT [==[${base}_rapport.json]==])
set(SORTIE [==[${base}_sortie.txt]==])
set(EMULATEUR [==[${CMAKE_CROSSCOMPILING_EMULATOR}]==])
set(PROGRAMME [==[$<TARGET_FILE:${cible}>]==])
set(DISQUE Z:)
set(CMAKE [==[${CMAKE_COMMAND}]==])
include([==[${script}]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_tests.cmake)
endfunction()
