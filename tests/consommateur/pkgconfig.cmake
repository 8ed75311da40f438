# Installs the build, then compiles and runs the consumer program with nothing
# but the compiler, the consumer's own flags and what pkg-config gives. The
# installed tree is moved before use, so a path that pkg-config does not derive
# from the file's own location shows up as a failed build; pkg-config's
# --define-prefix must give the same flags. Then the build is installed as the
# system's packages are, to /usr (in a DESTDIR): there the flags must hold no
# -I or -L, as those of the system's own packages, pkg-config leaving out the
# system's folders; installed to /usr/local (in a DESTDIR), the file is the
# relocatable one, whose flags name the folders it was installed to, not
# /usr's. Last, vecteur/ alone built with a library folder of two levels, as
# Debian's lib/<multiarch>, installed and moved: the relocatable file must
# climb both levels back to the prefix, with and without --define-prefix.
# usage: cmake [-DBUILD_DIR=...] [-DCONFIG=...] -DCXX=... -DPKG_CONFIG=... -DSOURCE=...
#              -DWORK_DIR=... -DVECTEUR_DIR=<vecteur/> -DGENERATEUR=...
#              [-DLIEN=...] ["-DLANCEUR=<command>;<arguments>..."] -P pkgconfig.cmake
# BUILD_DIR: the build installed first; without it, only vecteur/ alone is
# built, with CXX (for 32-bit x86 on a 64-bit machine, as -m32 builds).
# LANCEUR: what runs the programs CXX makes, when the machine does not itself.
# CONFIG: the configuration to install, none for a build without a build type.
# LIEN: the build's own linker flags, which the installed library may need
# (a library built with sanitizers needs their run-time libraries).
file(REMOVE_RECURSE ${WORK_DIR})
set(config "")
if(CONFIG)
    set(config --config ${CONFIG})
endif()

# installer(PREFIX [DESTDIR]): installs the build to PREFIX, under DESTDIR if
# one is given.
function(installer prefixe)
    if(ARGC GREATER 1)
        file(REMOVE_RECURSE ${ARGV1})
        set(ENV{DESTDIR} ${ARGV1})
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} ${config} --prefix ${prefixe}
                    OUTPUT_QUIET RESULT_VARIABLE code)
    unset(ENV{DESTDIR})
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "cmake --install --prefix ${prefixe} ${ARGV1} failed (${code})")
    endif()
endfunction()

# consommateur_exact(NAME COMMAND...): builds the consumer with COMMAND into
# consommateur_NAME and runs it: it must build, and its results be exact.
function(consommateur_exact nom)
    set(programme ${WORK_DIR}/consommateur_${nom})
    list(JOIN ARGN " " texte)
    message("${nom}: ${texte}")
    execute_process(COMMAND ${ARGN} -o ${programme} RESULT_VARIABLE code)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "${nom}: the consumer did not build (${code})")
    endif()
    execute_process(COMMAND ${LANCEUR} ${programme} RESULT_VARIABLE code)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "${nom}: the consumer built through pkg-config is not exact")
    endif()
endfunction()

# pc_installe(ROOT VARIABLE): the one vecteur.pc installed under ROOT, in a
# pkgconfig folder.
function(pc_installe racine variable)
    file(GLOB_RECURSE pc ${racine}/*/vecteur.pc)
    list(LENGTH pc n)
    if(NOT n EQUAL 1)
        message(FATAL_ERROR "expected one installed vecteur.pc under ${racine}, found: ${pc}")
    endif()
    get_filename_component(dossier_pc ${pc} DIRECTORY)
    get_filename_component(nom_dossier ${dossier_pc} NAME)
    if(NOT nom_dossier STREQUAL "pkgconfig")
        message(FATAL_ERROR "vecteur.pc is not in a pkgconfig folder: ${pc}")
    endif()
    set(${variable} ${dossier_pc} PARENT_SCOPE)
endfunction()

# drapeaux_pc(FOLDER VARIABLE [--define-prefix]): what pkg-config gives for
# the vecteur.pc of FOLDER, and nothing else.
function(drapeaux_pc dossier variable)
    set(ENV{PKG_CONFIG_PATH} ${dossier})
    set(ENV{PKG_CONFIG_LIBDIR} ${dossier})
    execute_process(COMMAND ${PKG_CONFIG} ${ARGN} --cflags --libs vecteur OUTPUT_VARIABLE drapeaux
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE code)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "pkg-config ${ARGN} --cflags --libs vecteur failed (${code})")
    endif()
    message("pkg-config ${ARGN} --cflags --libs vecteur: ${drapeaux}")
    set(${variable} "${drapeaux}" PARENT_SCOPE)
endfunction()

# exact_par_pc(NAME FOLDER PREFIX): builds the consumer with the flags of the
# vecteur.pc of FOLDER and runs it; their -I and -L must name the folders of
# PREFIX, where the file was installed, with and without --define-prefix.
function(exact_par_pc nom dossier_pc prefixe)
    get_filename_component(libdir ${dossier_pc} DIRECTORY)
    foreach(option "" --define-prefix)
        drapeaux_pc(${dossier_pc} drapeaux ${option})
        separate_arguments(mots UNIX_COMMAND "${drapeaux}")
        set(chemins "")
        foreach(mot ${mots})
            if(mot MATCHES "^-([IL])(.+)$")
                set(lettre ${CMAKE_MATCH_1})
                cmake_path(NORMAL_PATH CMAKE_MATCH_2 OUTPUT_VARIABLE chemin)
                string(REGEX REPLACE "/$" "" chemin "${chemin}")
                list(APPEND chemins -${lettre}${chemin})
            endif()
        endforeach()
        list(FIND mots -lvecteur i)
        if(NOT chemins STREQUAL "-I${prefixe}/include;-L${libdir}" OR i LESS 0)
            message(FATAL_ERROR "${nom}: pkg-config ${option} gives '${drapeaux}', want -I${prefixe}/include, "
                                "-L${libdir} and -lvecteur")
        endif()
    endforeach()
    separate_arguments(lien UNIX_COMMAND "${LIEN}")
    consommateur_exact(${nom} ${CXX} -O2 ${SOURCE} ${mots} ${lien})
endfunction()

if(BUILD_DIR)
    installer(${WORK_DIR}/installe)
    file(RENAME ${WORK_DIR}/installe ${WORK_DIR}/deplace)

    pc_installe(${WORK_DIR}/deplace dossier_pc)
    drapeaux_pc(${dossier_pc} drapeaux)
    drapeaux_pc(${dossier_pc} drapeaux_define_prefix --define-prefix)
    if(NOT drapeaux_define_prefix STREQUAL drapeaux)
        message(FATAL_ERROR "pkg-config --define-prefix gives other flags")
    endif()
    separate_arguments(drapeaux UNIX_COMMAND "${drapeaux}")

    # The consumer's flags, before the package's (the usual order) and after them:
    # the header alone must keep the results exact either way.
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
        consommateur_exact(${i} ${commande} ${lien})
    endforeach()

    # Compiled and linked in two steps, as most builds do: compiled with
    # contraction and unsigned zeros before `pkg-config --cflags` alone, then
    # linked: the program must be exact.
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
    message("${CXX} -O2 -ffp-contract=fast -fno-trapping-math ${cflags} -c ${SOURCE} -o ${objet}")
    execute_process(COMMAND ${CXX} -O2 -ffp-contract=fast -fno-trapping-math ${cflags} -c ${SOURCE} -o ${objet}
                    RESULT_VARIABLE code)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "the consumer did not compile in two steps (${code})")
    endif()
    consommateur_exact(deux_temps ${CXX} ${objet} ${libs} ${lien})

    # Installed to /usr: the flags are those of a system package.
    installer(/usr ${WORK_DIR}/systeme)
    file(GLOB_RECURSE pc ${WORK_DIR}/systeme/usr/*/vecteur.pc)
    get_filename_component(dossier_pc ${pc} DIRECTORY)
    foreach(option "" --define-prefix)
        drapeaux_pc(${dossier_pc} drapeaux ${option})
        if(drapeaux MATCHES "(^| )-[IL]" OR NOT drapeaux MATCHES "(^| )-lvecteur( |$)")
            message(FATAL_ERROR "installed to /usr, pkg-config ${option} gives '${drapeaux}': want "
                                "-lvecteur and the options, no -I or -L")
        endif()
    endforeach()

    # Installed to /usr/local: not the system's packages' place, so the file must
    # not point at /usr.
    installer(/usr/local ${WORK_DIR}/local)
    pc_installe(${WORK_DIR}/local/usr/local dossier_pc)
    exact_par_pc(usr_local ${dossier_pc} ${WORK_DIR}/local/usr/local)
endif()

# A library folder of two levels: vecteur/ alone, built and installed with it,
# then moved.
set(deux ${WORK_DIR}/deux-niveaux)
file(REMOVE_RECURSE ${deux})
set(type_construction "")
if(CONFIG)
    set(type_construction -DCMAKE_BUILD_TYPE=${CONFIG})
endif()
foreach(etape configure build install)
    if(etape STREQUAL "configure")
        set(commande ${CMAKE_COMMAND} -S ${VECTEUR_DIR} -B ${deux}/construction -G ${GENERATEUR}
                     -DCMAKE_CXX_COMPILER=${CXX} ${type_construction}
                     -DCMAKE_INSTALL_LIBDIR=lib/deux-niveaux-linux-gnu)
    elseif(etape STREQUAL "build")
        set(commande ${CMAKE_COMMAND} --build ${deux}/construction ${config})
    else()
        set(commande ${CMAKE_COMMAND} --install ${deux}/construction ${config} --prefix ${deux}/installe)
    endif()
    execute_process(COMMAND ${commande} OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie RESULT_VARIABLE code)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "vecteur/ with lib/deux-niveaux-linux-gnu: ${etape} failed (${code}):\n${sortie}")
    endif()
endforeach()
file(RENAME ${deux}/installe ${deux}/deplace)
pc_installe(${deux}/deplace dossier_pc)
if(NOT dossier_pc STREQUAL "${deux}/deplace/lib/deux-niveaux-linux-gnu/pkgconfig")
    message(FATAL_ERROR "vecteur.pc installed in ${dossier_pc}")
endif()
exact_par_pc(deux_niveaux ${dossier_pc} ${deux}/deplace)
