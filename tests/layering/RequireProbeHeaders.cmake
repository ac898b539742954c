# plexa_require_probe_headers(<probe> <source root> <header>...): a configure error for every
# header a layering probe names that is not below the source root. A probe that names a missing
# header would otherwise prove nothing: the compiler cannot find it from any layer.
#
# Also runs as a script (cmake -DPROBE=... -DROOT=... -DHEADERS=a|b -P RequireProbeHeaders.cmake),
# which is how the layering suite shows that a missing header is refused.
function(plexa_require_probe_headers probe root)
  foreach(header IN LISTS ARGN)
    if(NOT EXISTS "${root}/${header}")
      message(FATAL_ERROR
        "Layering probe ${probe} names ${header}, which is not in ${root}: "
        "name an existing header in the probe table of tests/layering/CMakeLists.txt")
    endif()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  string(REPLACE "|" ";" headers "${HEADERS}")
  plexa_require_probe_headers("${PROBE}" "${ROOT}" ${headers})
endif()
