# The API reference: target docs-api runs Doxygen (the Doxyfile at the top of the tree) over the
# public headers into ${CMAKE_BINARY_DIR}/docs/api/html. Every Doxygen warning (an undocumented
# public member, a broken reference) fails the target. Off by default: -DPLEXA_BUILD_DOCS=ON.
find_package(Doxygen 1.9 REQUIRED)
add_custom_target(docs-api
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/docs/api"
  COMMAND "${CMAKE_COMMAND}" -E env
          "PLEXA_DOCS_OUTPUT=${PROJECT_BINARY_DIR}/docs/api"
          "PLEXA_GENERATED_INCLUDE_DIR=${PROJECT_BINARY_DIR}/generated"
          "PLEXA_VERSION=${PROJECT_VERSION}"
          "${DOXYGEN_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/Doxyfile"
  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
  COMMENT "Generating the API reference (docs/api/html/index.html)"
  VERBATIM)
