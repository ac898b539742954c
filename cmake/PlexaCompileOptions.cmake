# Compile options shared by every target of the project.

if(PLEXA_SANITIZER STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(PLEXA_SANITIZER STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT PLEXA_SANITIZER STREQUAL "")
  message(FATAL_ERROR "Unknown PLEXA_SANITIZER '${PLEXA_SANITIZER}'")
endif()

# Warnings are errors in our own code; third-party headers come in as SYSTEM.
function(plexa_target_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
    -Woverloaded-virtual -Wformat=2 -Werror
    # GCC 12 reports std::string copies as overlapping memcpy at -O3 (GCC bug 105329), and its
    # null-dereference analysis fires on inlined standard-library paths that cannot be null.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()
