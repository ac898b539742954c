# Installation: the three shared libraries, the public headers, the CMake package and the
# pkg-config file. Included last by the top-level CMakeLists.txt, once every target exists.
include(CMakePackageConfigHelpers)

set(PLEXA_INCLUDE_INSTALL_DIR "${CMAKE_INSTALL_INCLUDEDIR}/PlexaUnified")
set(PLEXA_CMAKE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/PlexaUnified")

foreach(lib plexalogger TovikCoreUtils)
  target_include_directories(${lib} INTERFACE $<INSTALL_INTERFACE:${PLEXA_INCLUDE_INSTALL_DIR}>)
endforeach()

# Installed side by side, the libraries find each other through $ORIGIN: a host that links only
# the framework (its RUNPATH does not reach the framework's own dependencies) still loads.
set_target_properties(PlexaUnified plexalogger TovikCoreUtils PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS PlexaUnified plexalogger TovikCoreUtils
  EXPORT PlexaUnifiedTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Public headers: what a host or a plug-in includes, the same set as the build tree's public
# include root. The headers of each layer's `internal/` folder stay out.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/src/"
  DESTINATION ${PLEXA_INCLUDE_INSTALL_DIR}
  FILES_MATCHING PATTERN "*.h"
  PATTERN "internal" EXCLUDE)
install(FILES "${PROJECT_SOURCE_DIR}/platform/plexalogger/plexalogger.h"
              "${PROJECT_BINARY_DIR}/generated/PlexaUnifiedVersion.h"
        DESTINATION ${PLEXA_INCLUDE_INSTALL_DIR})
install(DIRECTORY "${PROJECT_SOURCE_DIR}/platform/tovik-core-utils/TovikCoreUtils"
        DESTINATION ${PLEXA_INCLUDE_INSTALL_DIR} FILES_MATCHING PATTERN "*.h")

install(EXPORT PlexaUnifiedTargets NAMESPACE PlexaUnified:: DESTINATION ${PLEXA_CMAKE_INSTALL_DIR})
configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/PlexaUnifiedConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/PlexaUnifiedConfig.cmake"
  INSTALL_DESTINATION ${PLEXA_CMAKE_INSTALL_DIR})
# While 0.x every minor version may change the ABI (README, "Versions"), so a request for 0.1
# accepts 0.1.x only; from 1.0 on, the major version carries that promise.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(PLEXA_PACKAGE_COMPATIBILITY SameMinorVersion)
else()
  set(PLEXA_PACKAGE_COMPATIBILITY ${PLEXA_PACKAGE_COMPATIBILITY})
endif()
write_basic_package_version_file("${PROJECT_BINARY_DIR}/PlexaUnifiedConfigVersion.cmake"
  VERSION ${PROJECT_VERSION} COMPATIBILITY ${PLEXA_PACKAGE_COMPATIBILITY})
install(FILES "${PROJECT_BINARY_DIR}/PlexaUnifiedConfig.cmake"
              "${PROJECT_BINARY_DIR}/PlexaUnifiedConfigVersion.cmake"
              "${PROJECT_SOURCE_DIR}/cmake/PlexaPlugin.cmake"
        DESTINATION ${PLEXA_CMAKE_INSTALL_DIR})

# The pkg-config file names its prefix relative to its own folder, so the installation may be
# moved (or installed with --prefix) after configuring.
file(RELATIVE_PATH PLEXA_PC_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" PLEXA_PC_TO_PREFIX "${PLEXA_PC_TO_PREFIX}")
configure_file("${PROJECT_SOURCE_DIR}/cmake/PlexaUnified.pc.in"
               "${PROJECT_BINARY_DIR}/PlexaUnified.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/PlexaUnified.pc"
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
