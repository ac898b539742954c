# The layer check: fails when a file of one layer includes a header of a layer above it.
#
#   cmake -DLAYER=<folder> -DABOVE=<folder>|<folder>... -DSOURCE_ROOT=<src>
#         -DFILE_LIST=<file naming one file a line> [-DSTAMP=<file>] -P PlexaCheckLayer.cmake
#
# An include is refused when its path starts with the folder of a layer in ABOVE, or when it is
# relative ("../...") and resolves into such a folder below SOURCE_ROOT. On success the STAMP file
# is touched, so that the build reruns the check only when one of the files changes.
foreach(var LAYER SOURCE_ROOT FILE_LIST)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "PlexaCheckLayer.cmake: ${var} is not set")
  endif()
endforeach()

string(REPLACE "|" ";" above "${ABOVE}")
file(STRINGS "${FILE_LIST}" files)
set(violations "")
foreach(file IN LISTS files)
  if(file STREQUAL "")
    continue()
  endif()
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
  get_filename_component(file_dir "${file}" DIRECTORY)
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" path "${line}")
    set(rooted "${path}")
    if(path MATCHES "^\\.")
      get_filename_component(resolved "${file_dir}/${path}" ABSOLUTE)
      file(RELATIVE_PATH rooted "${SOURCE_ROOT}" "${resolved}")
    endif()
    foreach(layer IN LISTS above)
      if(rooted MATCHES "^${layer}/")
        file(RELATIVE_PATH shown "${SOURCE_ROOT}/.." "${file}")
        string(APPEND violations
          "  ${shown}: #include \"${path}\" reaches up into layer ${layer}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(NOT violations STREQUAL "")
  message(FATAL_ERROR
    "Layer ${LAYER} may include only its own headers, those of the layers below it and the "
    "platform libraries' headers; these includes point up:\n${violations}"
    "Move the code to the higher layer, or give the lower layer an interface the higher one "
    "implements (docs/architecture.md).")
endif()
if(DEFINED STAMP)
  file(TOUCH "${STAMP}")
endif()
