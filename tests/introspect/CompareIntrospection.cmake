# Runs plexa-shell on RESOURCES with SCRIPT as standard input and fails unless it prints exactly
# the text of EXPECTED and exits 0 (cmake -P).
execute_process(COMMAND "${SHELL}" --resources "${RESOURCES}"
  INPUT_FILE "${SCRIPT}"
  RESULT_VARIABLE code OUTPUT_VARIABLE actual ERROR_VARIABLE errors)
file(READ "${EXPECTED}" expected)
if(NOT actual STREQUAL expected)
  string(REPLACE "\n" "\n  | " shown "${actual}")
  message(FATAL_ERROR "introspection differs from ${EXPECTED}; the shell printed:\n  | ${shown}\n"
                      "stderr:\n${errors}")
endif()
if(NOT code EQUAL 0)
  message(FATAL_ERROR "plexa-shell exited ${code}:\n${errors}")
endif()
