# Builds TARGET in BINARY_DIR, which must fail, and checks that the first line of the compiler's
# output holding "error:" matches EXPECTED: the message an author reads first is the one that
# says what to fix.
execute_process(
  COMMAND "${CMAKE_COMMAND}" --build "${BINARY_DIR}" --target "${TARGET}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "${TARGET} compiled, but it must not")
endif()
string(REPLACE "\n" ";" lines "${output}")
set(first "")
foreach(line IN LISTS lines)
  if(line MATCHES "error:")
    set(first "${line}")
    break()
  endif()
endforeach()
if(NOT first MATCHES "${EXPECTED}")
  message(FATAL_ERROR "first error line of ${TARGET}:\n${first}\ndoes not match:\n${EXPECTED}")
endif()
message(STATUS "first error line: ${first}")
