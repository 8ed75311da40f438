# The Windows SDK as the ZIP's README.txt says to use it: this Windows tree
# installed into a folder (what the ZIP holds), then a consumer project
# (tests/consommateur/projet) configured with this project's toolchain file and
# CMAKE_PREFIX_PATH naming that folder, built, and run: it must find the
# package, and print that Vecteur's results are exact.
# usage: cmake -DBUILD_DIR=... -DWORK_DIR=... -DTOOLCHAIN=... -DSOURCE=<consumer project>
#              -DGENERATEUR=... -P verifier.cmake -- <command that runs Windows programs...>
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/VecteurArguments.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
function(lancer quoi)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "${quoi} failed ('${code}'):\n${sortie}")
    endif()
    message(STATUS "${quoi}: done")
endfunction()
lancer("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/sdk)
lancer("the consumer's configuration" ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK_DIR}/consommateur
       -G ${GENERATEUR} --toolchain ${TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
       -DCMAKE_PREFIX_PATH=${WORK_DIR}/sdk)
lancer("the consumer's build" ${CMAKE_COMMAND} --build ${WORK_DIR}/consommateur)
lancer("the consumer" ${arguments} ${WORK_DIR}/consommateur/consommateur.exe)
