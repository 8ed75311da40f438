# The test scripts' arguments, as cmake/VecteurArguments.cmake reads them.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/VecteurArguments.cmake)
