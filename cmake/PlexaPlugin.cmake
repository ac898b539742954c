# plexa_add_plugin: builds a plug-in library of the framework and lays out its manifest.
#
#   plexa_add_plugin(<Name> SOURCES <files>... MANIFEST <file> [LIBS <targets>...]
#                    [OUTPUT_DIR <resources dir>] [NO_INSTALL])
#
# Builds the MODULE library <Name>.so with hidden visibility, linked with the framework, into
# the resources tree ${PLEXA_RESOURCES_BUILD_DIR}/services/<Name>/ beside a copy of the manifest
# named <Name>.xml, which is where the framework's library loader looks for it. The library's
# RUNPATH finds the framework both in the build tree and after installation, where the plug-in
# goes to ${PLEXA_RESOURCES_INSTALL_DIR}/services/<Name>/.
#
# ${PLEXA_RESOURCES_INSTALL_DIR} defaults to ${CMAKE_INSTALL_LIBDIR}/plexa-unified/resources: a
# plug-in is architecture-dependent, so it lives under the library folder, and its manifest
# stays beside it because the loader resolves the manifest's <path> against the manifest's own
# folder. Installed into the framework's prefix, the plug-in is in the resources folder the
# installed tools use by default.
#
# OUTPUT_DIR puts the plug-in into another resources tree (tests use their own); NO_INSTALL
# keeps it out of the installation.
#
# The manifest's <name> element must be <Name> (the injection entry is "Inject<Name>") and its
# <path> element <Name> (the loader appends ".so").

if(NOT DEFINED PLEXA_RESOURCES_BUILD_DIR)
  set(PLEXA_RESOURCES_BUILD_DIR "${CMAKE_BINARY_DIR}/resources")
endif()
if(NOT DEFINED PLEXA_RESOURCES_INSTALL_DIR)
  set(PLEXA_RESOURCES_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/plexa-unified/resources")
endif()

function(plexa_add_plugin name)
  cmake_parse_arguments(ARG "NO_INSTALL" "MANIFEST;OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES OR NOT ARG_MANIFEST)
    message(FATAL_ERROR "plexa_add_plugin(${name}): SOURCES and MANIFEST are required")
  endif()
  set(resources "${PLEXA_RESOURCES_BUILD_DIR}")
  if(ARG_OUTPUT_DIR)
    set(resources "${ARG_OUTPUT_DIR}")
  endif()
  set(out_dir "${resources}/services/${name}")
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE PlexaUnified::PlexaUnified ${ARG_LIBS})
  if(COMMAND plexa_target_warnings)
    plexa_target_warnings(${name})
  endif()
  file(RELATIVE_PATH to_lib "/${PLEXA_RESOURCES_INSTALL_DIR}/services/${name}" "/${CMAKE_INSTALL_LIBDIR}")
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME "${name}"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY "${out_dir}"
    INSTALL_RPATH "$ORIGIN/${to_lib}")
  get_filename_component(manifest "${ARG_MANIFEST}" ABSOLUTE)
  configure_file("${manifest}" "${out_dir}/${name}.xml" COPYONLY)
  if(NOT ARG_NO_INSTALL)
    install(TARGETS ${name} LIBRARY DESTINATION "${PLEXA_RESOURCES_INSTALL_DIR}/services/${name}")
    install(FILES "${manifest}" DESTINATION "${PLEXA_RESOURCES_INSTALL_DIR}/services/${name}"
            RENAME "${name}.xml")
  endif()
endfunction()
