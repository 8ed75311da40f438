# Installs the build, then compiles and runs the consumer program with nothing
# but the compiler, the consumer's own flags and what pkg-config gives. The
# installed tree is moved before use, so a path that pkg-config does not derive
# from the file's own location shows up as a failed build.
# usage: cmake -DBUILD_DIR=... -DCONFIG=... -DCXX=... -DPKG_CONFIG=... -DSOURCE=...
#              -DWORK_DIR=... [-DLIEN=...] -P pkgconfig.cmake
# LIEN: the build's own linker flags, which the installed library may need
# (a library built with sanitizers needs their run-time libraries).
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --config ${CONFIG} --prefix
                        ${WORK_DIR}/installe OUTPUT_QUIET RESULT_VARIABLE code)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${code})")
endif()
file(RENAME ${WORK_DIR}/installe ${WORK_DIR}/deplace)
file(GLOB_RECURSE pc ${WORK_DIR}/deplace/*/vecteur.pc)
list(LENGTH pc n)
if(NOT n EQUAL 1)
    message(FATAL_ERROR "expected one installed vecteur.pc, found: ${pc}")
endif()
get_filename_component(dossier_pc ${pc} DIRECTORY)
get_filename_component(parent ${dossier_pc} DIRECTORY)
get_filename_component(nom_dossier ${dossier_pc} NAME)
if(NOT nom_dossier STREQUAL "pkgconfig")
    message(FATAL_ERROR "vecteur.pc is not in a pkgconfig folder: ${pc}")
endif()

set(ENV{PKG_CONFIG_PATH} ${dossier_pc})
set(ENV{PKG_CONFIG_LIBDIR} ${dossier_pc})
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs vecteur OUTPUT_VARIABLE drapeaux
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE code)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "pkg-config --cflags --libs vecteur failed (${code})")
endif()
message("pkg-config --cflags --libs vecteur: ${drapeaux}")
separate_arguments(drapeaux UNIX_COMMAND "${drapeaux}")

# The consumer's flags, before the package's (the usual order) and after them,
# where they overrule the package's -ffp-contract=off: the header alone must
# keep the results exact then.
set(cas_1 -O2 -march=native <pkg> )
set(cas_2 -O2 -march=native <pkg> -ffp-contract=fast)
foreach(i 1 2)
    set(commande ${CXX})
    foreach(mot ${cas_${i}})
        if(mot STREQUAL "<pkg>")
            list(APPEND commande ${SOURCE} ${drapeaux})
        else()
            list(APPEND commande ${mot})
        endif()
    endforeach()
    separate_arguments(lien UNIX_COMMAND "${LIEN}")
    list(APPEND commande ${lien} -o ${WORK_DIR}/consommateur_${i})
    list(JOIN commande " " texte)
    message("${texte}")
    execute_process(COMMAND ${commande} RESULT_VARIABLE code)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "the consumer did not build (${code})")
    endif()
    execute_process(COMMAND ${WORK_DIR}/consommateur_${i} RESULT_VARIABLE code)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "the consumer built through pkg-config is not exact")
    endif()
endforeach()

# Compiled and linked in two steps, as most builds do: compiled with -ffast-math
# before `pkg-config --cflags` alone, whose options must then make the header
# accept the build, and the program exact.
execute_process(COMMAND ${PKG_CONFIG} --cflags vecteur OUTPUT_VARIABLE cflags
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE code)
execute_process(COMMAND ${PKG_CONFIG} --libs vecteur OUTPUT_VARIABLE libs
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE code_libs)
if(NOT code EQUAL 0 OR NOT code_libs EQUAL 0)
    message(FATAL_ERROR "pkg-config --cflags or --libs vecteur failed")
endif()
separate_arguments(cflags UNIX_COMMAND "${cflags}")
separate_arguments(libs UNIX_COMMAND "${libs}")
set(objet ${WORK_DIR}/consommateur_deux_temps.o)
set(programme ${WORK_DIR}/consommateur_deux_temps)
message("${CXX} -O2 -ffast-math ${cflags} -c ${SOURCE} -o ${objet}")
execute_process(COMMAND ${CXX} -O2 -ffast-math ${cflags} -c ${SOURCE} -o ${objet}
                RESULT_VARIABLE code)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "the consumer did not compile with -ffast-math before the Cflags (${code})")
endif()
execute_process(COMMAND ${CXX} ${objet} ${libs} ${lien} -o ${programme} RESULT_VARIABLE code)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "the consumer compiled in two steps did not link (${code})")
endif()
execute_process(COMMAND ${programme} RESULT_VARIABLE code)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "the consumer compiled in two steps is not exact")
endif()
