# plexa_add_child_directories([EXCLUDE <names>...]): adds every child folder of the current
# source folder that has a CMakeLists.txt, in name order, except those named.
function(plexa_add_child_directories)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child ${children})
    if(NOT child IN_LIST ARG_EXCLUDE AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
