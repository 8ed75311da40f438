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
