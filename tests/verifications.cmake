# The checks of a native build that look at more than one tree's programs:
# the type built by hand, the header's own refusal, every way a project takes
# Vecteur, the packages, valgrind, format and lint, the benchmark. Each one is
# a test, labelled; included by tests/CMakeLists.txt. What a check needs and
# this machine lacks leaves it out, with the reason. Those whose result does
# not depend on this tree's compiler or flags are also labelled once: CI runs
# them in one tree only.

# The header and its source built by hand, with a plain command line, with g++
# and clang++ for every architecture (tests/a_la_main/verifier.sh).
if(VECTEUR_BASH)
    add_test(NAME a_la_main COMMAND ${VECTEUR_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/a_la_main/verifier.sh
                                    ${CMAKE_CURRENT_BINARY_DIR}/a_la_main)
    set_tests_properties(a_la_main PROPERTIES TIMEOUT 1800 ENVIRONMENT VECTEUR_JOBS=4)
else()
    vecteur_test_laisse(a_la_main "${sans_bash}")
endif()
set_tests_properties(a_la_main PROPERTIES LABELS "cross;once")

# A consumer outside CMake, with flags that would break exactness, is refused
# by the header itself, with its message: the compiler, then the flags.
include(${PROJECT_SOURCE_DIR}/cmake/VecteurLanceur.cmake)
set(x86_32 ${vecteur_triplet_x86_32})
set(cas_refus_entete
    "g++|-ffast-math" "clang++|-ffast-math" "g++|-ffinite-math-only" "clang++|-ffinite-math-only"
    "${x86_32}-g++|-mfpmath=387" "clang++|--target=${x86_32} -mfpmath=387")
foreach(cas IN LISTS cas_refus_entete)
    string(REPLACE "|" ";" cas "${cas}")
    list(GET cas 0 compilateur)
    list(GET cas 1 options)
    string(MAKE_C_IDENTIFIER "${compilateur}${options}" nom)
    string(REGEX REPLACE "_+" "_" nom "refus_entete.${nom}")
    string(MAKE_C_IDENTIFIER "${compilateur}" variable)
    find_program(VECTEUR_CXX_${variable} ${compilateur})
    if(VECTEUR_CXX_${variable})
        separate_arguments(options UNIX_COMMAND "${options}")
        add_test(NAME ${nom} COMMAND ${VECTEUR_CXX_${variable}} ${options} -fsyntax-only -x c++
                                     ${PROJECT_SOURCE_DIR}/vecteur/include/vecteur/vecteur.h)
        # An error, not a warning, and the header's own.
        set_tests_properties(${nom} PROPERTIES PASS_REGULAR_EXPRESSION "error: [^\n]*Vecteur needs")
    else()
        vecteur_test_laisse(${nom} "${compilateur} not found")
    endif()
    set_tests_properties(${nom} PROPERTIES LABELS refusal)
endforeach()

# pkg-config's consumer (tests/consommateur/), and every way a project can
# take Vecteur, each consumer exact with fast-math flags, and what such a
# project installs (tests/consommateur/facons.cmake).
if(NOT VECTEUR_PKG_CONFIG OR NOT VECTEUR_GNU)
    if(NOT VECTEUR_PKG_CONFIG)
        vecteur_test_laisse(consommateur.pkgconfig "pkg-config not found")
    else()
        vecteur_test_laisse(consommateur.pkgconfig "not a GNU-style compiler, whose options it needs")
    endif()
    set_tests_properties(consommateur.pkgconfig PROPERTIES LABELS consumers)
endif()
include(${CMAKE_CURRENT_SOURCE_DIR}/consommateur/facons.cmake)

# What each package must hold and do, on the packages themselves
# (tests/paquets/verifications.cmake, which makes them with the package presets).
include(${CMAKE_CURRENT_SOURCE_DIR}/paquets/verifications.cmake)

# The demo and the type's tests under valgrind memcheck, where any error or
# leak fails; and a leak of its own that memcheck, so run, must report.
find_program(VECTEUR_VALGRIND valgrind)
find_program(VECTEUR_SETSID setsid)
set(memcheck -q --error-exitcode=1 --leak-check=full --show-leak-kinds=all
             --errors-for-leak-kinds=all)
set(tests_valgrind valgrind.demo valgrind.vecteur_tests valgrind.fuite_vue)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    set(valgrind_laisse "a sanitizer build, whose programs do not run under valgrind")
elseif(NOT VECTEUR_VALGRIND OR NOT VECTEUR_SETSID)
    set(valgrind_laisse "valgrind or setsid not found")
elseif(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Debian 12's valgrind (3.19) cannot read the DWARF 5 of clang 14's -g.
    set(valgrind_laisse "valgrind reads the debugging information of g++ builds only")
elseif(NOT TARGET vecteur-demo)
    set(valgrind_laisse "VECTEUR_BUILD_DEMO is OFF")
endif()
if(valgrind_laisse)
    foreach(test IN LISTS tests_valgrind)
        vecteur_test_laisse(${test} "${valgrind_laisse}")
    endforeach()
else()
    # Out of the caller's session: the demo finds no terminal and does not wait.
    add_test(NAME valgrind.demo
             COMMAND sh -c "${VECTEUR_SETSID} --wait \"$@\" </dev/null >sortie_valgrind.txt && cmp sortie_valgrind.txt \"${vecteur_fixture_demo}\""
                     sh ${VECTEUR_VALGRIND} ${memcheck} $<TARGET_FILE:vecteur-demo>)
    add_test(NAME valgrind.vecteur_tests
             COMMAND ${VECTEUR_VALGRIND} ${memcheck} $<TARGET_FILE:vecteur_tests> --gtest_brief=1)
    add_executable(valgrind_fuite valgrind_fuite.cpp)
    add_test(NAME valgrind.fuite_vue
             COMMAND ${VECTEUR_VALGRIND} ${memcheck} $<TARGET_FILE:valgrind_fuite>)
    set_tests_properties(valgrind.fuite_vue PROPERTIES WILL_FAIL TRUE)
    set_tests_properties(${tests_valgrind} PROPERTIES TIMEOUT 600)
endif()
set_tests_properties(${tests_valgrind} PROPERTIES LABELS valgrind)

# Every C++ source of the project in the format .clang-format gives.
find_program(VECTEUR_CLANG_FORMAT clang-format)
if(VECTEUR_CLANG_FORMAT)
    file(GLOB_RECURSE sources LIST_DIRECTORIES false CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/vecteur/*.cpp ${PROJECT_SOURCE_DIR}/vecteur/*.h
         ${PROJECT_SOURCE_DIR}/demo/*.cpp ${PROJECT_SOURCE_DIR}/demo/*.h
         ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h
         ${PROJECT_SOURCE_DIR}/bench/*.cpp ${PROJECT_SOURCE_DIR}/bench/*.h)
    add_test(NAME lint.clang_format COMMAND ${VECTEUR_CLANG_FORMAT} --dry-run --Werror ${sources})
else()
    vecteur_test_laisse(lint.clang_format "clang-format not found")
endif()

# clang-tidy on every source this build compiles (.clang-tidy), through a
# clang++ build's compile_commands.json, and on the probe built by hand.
find_program(VECTEUR_CLANG_TIDY clang-tidy)
if(NOT VECTEUR_CLANG_TIDY OR NOT VECTEUR_PYTHON3)
    vecteur_test_laisse(lint.clang_tidy "clang-tidy or python3 not found")
elseif(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT CMAKE_EXPORT_COMPILE_COMMANDS)
    vecteur_test_laisse(lint.clang_tidy "it reads the compile_commands.json of a clang++ build "
                                        "(CMAKE_EXPORT_COMPILE_COMMANDS=ON)")
else()
    add_test(NAME lint.clang_tidy
             COMMAND ${VECTEUR_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/clang_tidy.py ${VECTEUR_CLANG_TIDY}
                     ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR})
    set_tests_properties(lint.clang_tidy PROPERTIES TIMEOUT 1200)
endif()

# The reasons of the tests a build leaves out are printed, once each, with
# their tests (cmake/VecteurTestLaisse.cmake, tests/laisses/).
add_test(NAME lint.laisses
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} "-DGENERATEUR=${CMAKE_GENERATOR}"
                 -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/laisses
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/laisses/verifier.cmake)

set_tests_properties(lint.clang_format lint.laisses PROPERTIES LABELS "lint;once")
# Its findings do not depend on the tree's flags, but it needs a clang++
# tree: CI runs it (label tidy) in one of them.
set_tests_properties(lint.clang_tidy PROPERTIES LABELS "lint;tidy")

# The benchmark builds and runs (a short run; its figures are for information,
# bench/comparer.py holds its configurations).
find_package(benchmark QUIET)
if(VECTEUR_PYTHON3 AND benchmark_FOUND)
    add_test(NAME bench.court COMMAND ${VECTEUR_PYTHON3} ${PROJECT_SOURCE_DIR}/bench/comparer.py --court
                                      --dossier ${CMAKE_CURRENT_BINARY_DIR}/bench)
    set_tests_properties(bench.court PROPERTIES TIMEOUT 1200)
else()
    vecteur_test_laisse(bench.court "Google Benchmark (libbenchmark-dev) or python3 not found")
endif()
set_tests_properties(bench.court PROPERTIES LABELS "bench;once")
