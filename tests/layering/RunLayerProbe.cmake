# Runs one layering probe and passes only when it is refused for the expected reason.
#   MODE=COMPILE: COMPILER, INCLUDES (|-separated), SOURCE, FORBIDDEN; the compiler must fail on
#                 FORBIDDEN not being found.
#   MODE=CHECK:   CHECK_SCRIPT and its LAYER, ABOVE, SOURCE_ROOT, FILE_LIST; the check must fail
#                 and name every |-separated text of EXPECTED.
if(MODE STREQUAL "COMPILE")
  string(REPLACE "|" ";" includes "${INCLUDES}")
  list(FILTER includes EXCLUDE REGEX "^(/usr/include)?$")
  list(TRANSFORM includes PREPEND "-I")
  execute_process(COMMAND "${COMPILER}" -std=c++20 -fsyntax-only ${includes} "${SOURCE}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" forbidden_re "${FORBIDDEN}")
  if(result EQUAL 0)
    message(FATAL_ERROR "The probe compiled: ${FORBIDDEN} was reachable.\n${output}")
  elseif(NOT output MATCHES "${forbidden_re}: No such file or directory|'${forbidden_re}' file not found")
    message(FATAL_ERROR "The probe failed for another reason than ${FORBIDDEN}:\n${output}")
  endif()
  message(STATUS "Refused as expected:\n${output}")
elseif(MODE STREQUAL "CHECK")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DLAYER=${LAYER}" "-DABOVE=${ABOVE}"
                          "-DSOURCE_ROOT=${SOURCE_ROOT}" "-DFILE_LIST=${FILE_LIST}" -P "${CHECK_SCRIPT}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    message(FATAL_ERROR "The layer check let the upward includes pass.\n${output}")
  endif()
  string(REPLACE "|" ";" expected "${EXPECTED}")
  foreach(text IN LISTS expected)
    string(FIND "${output}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "The layer check's refusal does not name '${text}':\n${output}")
    endif()
  endforeach()
  message(STATUS "Refused as expected:\n${output}")
else()
  message(FATAL_ERROR "RunLayerProbe.cmake: unknown MODE '${MODE}'")
endif()
