# The framework's layers and the build rules that keep their arrows pointing down.
#
# Every layer is a folder of src/. A layer may include its own headers, the headers of the layers
# below it in PLEXA_LAYER_LADDER and the platform libraries' headers; nothing above it. Two
# mechanisms hold that rule in every build:
#
# - Include roots. Each layer is compiled against its own root,
#   <build>/include-roots/<layer>/, a folder holding symbolic links to its own folder and to the
#   folders of the layers below only (never to src/ itself), so an upward include names a file
#   the compiler cannot find.
# - A layer check. Headers are also compiled inside the translation units of higher layers, where
#   the higher root would let an upward include in a header pass; and a relative include
#   ("../interpreter/...") bypasses include roots. So before a layer is compiled, a custom command
#   (cmake/PlexaCheckLayer.cmake) reads every source and header of the layer and fails the build
#   on any include of a higher layer's folder. It reruns whenever one of those files changes.
#
# Tools, plug-ins, benchmarks and fuzz targets link PlexaUnified and see only the public root,
# <build>/include-roots/public/, which links each public header and no header of an `internal/`
# folder: the same set that is installed. Tests may link PlexaUnifiedInternal, which adds src/.
#
# Adding a layer: append its folder to PLEXA_LAYER_LADDER (the ladder already names `bus`), then
#   plexa_add_layer(<folder>)                  # built into libPlexaUnified, or
#   plexa_add_layer(<folder> TARGET <target>)  # a library of its own, defined beforehand
# docs/architecture.md has the steps.

set(PLEXA_LAYER_LADDER foundation common/processing framework reflection interpreter host bus)
set(PLEXA_LAYER_SOURCE_ROOT "${PROJECT_SOURCE_DIR}/src")
set(PLEXA_LAYER_ROOTS_DIR "${PROJECT_BINARY_DIR}/include-roots")
set(PLEXA_PUBLIC_INCLUDE_ROOT "${PLEXA_LAYER_ROOTS_DIR}/public")
set(PLEXA_LAYER_CHECK_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/PlexaCheckLayer.cmake")

# plexa_layer_name(<folder> <out-var>): the target-friendly name of a layer ("common_processing").
function(plexa_layer_name folder out)
  string(REPLACE "/" "_" name "${folder}")
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# plexa_layers_above(<folder> <out-var>): the ladder entries above <folder>.
function(plexa_layers_above folder out)
  list(FIND PLEXA_LAYER_LADDER "${folder}" index)
  if(index EQUAL -1)
    message(FATAL_ERROR "'${folder}' is not a layer of PLEXA_LAYER_LADDER (${PLEXA_LAYER_LADDER})")
  endif()
  math(EXPR first "${index} + 1")
  list(LENGTH PLEXA_LAYER_LADDER count)
  set(above "")
  if(first LESS count)
    list(SUBLIST PLEXA_LAYER_LADDER ${first} -1 above)
  endif()
  set(${out} "${above}" PARENT_SCOPE)
endfunction()

# plexa_add_layer(<folder> [TARGET <target>] [LIBS <targets>...])
# Makes the layer's include root and its layer check. Without TARGET, compiles the layer's .cpp
# files into the OBJECT library plexa_<name> (linked with LIBS privately), whose objects the
# shared PlexaUnified collects through PLEXA_LAYER_OBJECT_TARGETS. With TARGET, puts the root
# and the check on that existing target instead (a layer shipped as a library of its own).
function(plexa_add_layer folder)
  cmake_parse_arguments(ARG "" "TARGET" "LIBS" ${ARGN})
  plexa_layer_name("${folder}" name)
  plexa_layers_above("${folder}" above)
  set(dir "${PLEXA_LAYER_SOURCE_ROOT}/${folder}")
  if(NOT IS_DIRECTORY "${dir}")
    message(FATAL_ERROR "plexa_add_layer(${folder}): ${dir} does not exist")
  endif()

  # The include root: links to this layer and every layer below it that exists.
  set(root "${PLEXA_LAYER_ROOTS_DIR}/${name}")
  file(REMOVE_RECURSE "${root}")
  foreach(layer IN LISTS PLEXA_LAYER_LADDER)
    if(EXISTS "${PLEXA_LAYER_SOURCE_ROOT}/${layer}")
      get_filename_component(parent "${root}/${layer}" DIRECTORY)
      file(MAKE_DIRECTORY "${parent}")
      file(CREATE_LINK "${PLEXA_LAYER_SOURCE_ROOT}/${layer}" "${root}/${layer}" SYMBOLIC)
    endif()
    if(layer STREQUAL folder)
      break()
    endif()
  endforeach()

  # The layer check over every source and header of the layer.
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${dir}/*.h" "${dir}/*.hpp" "${dir}/*.cpp")
  list(SORT files)
  set(list_file "${PROJECT_BINARY_DIR}/layer-check/${name}.files")
  set(stamp "${PROJECT_BINARY_DIR}/layer-check/${name}.stamp")
  string(REPLACE ";" "\n" content "${files}")
  file(CONFIGURE OUTPUT "${list_file}" CONTENT "${content}\n" @ONLY)
  string(REPLACE ";" "|" above_arg "${above}")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DLAYER=${folder}" "-DABOVE=${above_arg}"
            "-DSOURCE_ROOT=${PLEXA_LAYER_SOURCE_ROOT}" "-DFILE_LIST=${list_file}"
            "-DSTAMP=${stamp}" -P "${PLEXA_LAYER_CHECK_SCRIPT}"
    DEPENDS ${files} "${list_file}" "${PLEXA_LAYER_CHECK_SCRIPT}"
    COMMENT "Checking the includes of layer ${folder}"
    VERBATIM)
  add_custom_target(plexa_${name}_layer_check DEPENDS "${stamp}")
  # A layer compiles the headers of the layers below it too: it waits for their checks as well.
  set_property(GLOBAL APPEND PROPERTY PLEXA_LAYER_CHECK_TARGETS plexa_${name}_layer_check)
  get_property(checks GLOBAL PROPERTY PLEXA_LAYER_CHECK_TARGETS)

  if(ARG_TARGET)
    set(target "${ARG_TARGET}")
  else()
    set(target "plexa_${name}")
    list(FILTER files INCLUDE REGEX "\\.cpp$")
    add_library(${target} OBJECT ${files})
    plexa_target_warnings(${target})
    target_compile_definitions(${target} PRIVATE PLEXA_BUILDING_FRAMEWORK)
    target_include_directories(${target} PRIVATE "${PLEXA_GENERATED_INCLUDE_DIR}")
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    set_property(GLOBAL APPEND PROPERTY PLEXA_LAYER_OBJECT_TARGETS ${target})
  endif()
  target_include_directories(${target} BEFORE PRIVATE "${root}")
  add_dependencies(${target} ${checks})
  set_property(GLOBAL APPEND PROPERTY PLEXA_LAYER_TARGETS ${target})
  set_property(TARGET ${target} PROPERTY PLEXA_LAYER_FOLDER "${folder}")
endfunction()

# plexa_make_public_include_root(): links every header of src/ outside `internal/` folders into
# PLEXA_PUBLIC_INCLUDE_ROOT, keeping the folders. Call after the layers are added.
function(plexa_make_public_include_root)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${PLEXA_LAYER_SOURCE_ROOT}"
       "${PLEXA_LAYER_SOURCE_ROOT}/*.h")
  list(FILTER headers EXCLUDE REGEX "(^|/)internal/")
  file(REMOVE_RECURSE "${PLEXA_PUBLIC_INCLUDE_ROOT}")
  foreach(header IN LISTS headers)
    get_filename_component(parent "${PLEXA_PUBLIC_INCLUDE_ROOT}/${header}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${PLEXA_LAYER_SOURCE_ROOT}/${header}" "${PLEXA_PUBLIC_INCLUDE_ROOT}/${header}"
         SYMBOLIC)
  endforeach()
endfunction()
