# Installation: the shared libraries (framework, D-Bus bridge, logger, utilities), the public
# headers, the CMake package, the pkg-config files, and the tools' data: man pages, bash
# completion, the D-Bus session service file and the systemd user unit of plexa-busd. Included
# last by the top-level CMakeLists.txt, once every target exists.
include(CMakePackageConfigHelpers)

set(PLEXA_INCLUDE_INSTALL_DIR "${CMAKE_INSTALL_INCLUDEDIR}/PlexaUnified")
set(PLEXA_CMAKE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/PlexaUnified")

foreach(lib plexalogger TovikCoreUtils)
  target_include_directories(${lib} INTERFACE $<INSTALL_INTERFACE:${PLEXA_INCLUDE_INSTALL_DIR}>)
endforeach()

# Installed side by side, the libraries find each other through $ORIGIN: a host that links only
# the framework (its RUNPATH does not reach the framework's own dependencies) still loads.
set_target_properties(PlexaUnified plexalogger TovikCoreUtils PROPERTIES INSTALL_RPATH "$ORIGIN")

# The D-Bus bridge (libPlexaUnifiedBus) is exported beside the framework: target
# PlexaUnified::PlexaUnifiedBus and pkg-config module PlexaUnifiedBus. Fuzz builds have none.
set(plexa_installed_libraries PlexaUnified plexalogger TovikCoreUtils)
if(TARGET PlexaUnifiedBus)
  list(APPEND plexa_installed_libraries PlexaUnifiedBus)
endif()

install(TARGETS ${plexa_installed_libraries}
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
if(TARGET PlexaUnifiedBus)
  configure_file("${PROJECT_SOURCE_DIR}/cmake/PlexaUnifiedBus.pc.in"
                 "${PROJECT_BINARY_DIR}/PlexaUnifiedBus.pc" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/PlexaUnifiedBus.pc"
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

if(PLEXA_FUZZ)
  return()
endif()

# Man pages plexa-shell(1) and plexa-busd(1), from their scdoc sources in man/.
find_program(PLEXA_SCDOC scdoc)
if(NOT PLEXA_SCDOC)
  message(FATAL_ERROR "scdoc builds the man pages: apt-get install scdoc "
                      "(scripts/ensure-packages.sh build)")
endif()
set(PLEXA_MAN_BUILD_DIR "${PROJECT_BINARY_DIR}/share/man/man1")
set(plexa_man_pages "")
foreach(page plexa-shell.1 plexa-busd.1)
  add_custom_command(OUTPUT "${PLEXA_MAN_BUILD_DIR}/${page}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PLEXA_MAN_BUILD_DIR}"
    COMMAND sh -c "\"$0\" < \"$1\" > \"$2\"" "${PLEXA_SCDOC}"
            "${PROJECT_SOURCE_DIR}/man/${page}.scd" "${PLEXA_MAN_BUILD_DIR}/${page}"
    DEPENDS "${PROJECT_SOURCE_DIR}/man/${page}.scd"
    COMMENT "Generating the man page ${page}"
    VERBATIM)
  list(APPEND plexa_man_pages "${PLEXA_MAN_BUILD_DIR}/${page}")
endforeach()
add_custom_target(plexa_man_pages ALL DEPENDS ${plexa_man_pages})
install(FILES ${plexa_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Bash completion of both tools.
install(FILES "${PROJECT_SOURCE_DIR}/completion/plexa-shell" "${PROJECT_SOURCE_DIR}/completion/plexa-busd"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# D-Bus activation on the session bus: the service file starts plexa-busd through its systemd
# user unit, or, without systemd, by its Exec line. There is no system-bus activation: a bridge
# on the system bus is started by hand with the policy file tools/plexa-busd ships.
set(PLEXA_SYSTEMD_USER_UNIT_DIR "lib/systemd/user" CACHE STRING
    "where the systemd user unit of plexa-busd is installed, relative to the prefix")
set(PLEXA_BUSD_EXEC "${CMAKE_INSTALL_FULL_BINDIR}/plexa-busd")
configure_file("${PROJECT_SOURCE_DIR}/dbus/org.plexa.Unified.service.in"
               "${PROJECT_BINARY_DIR}/install-data/org.plexa.Unified.service" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/systemd/user/plexa-busd.service.in"
               "${PROJECT_BINARY_DIR}/install-data/plexa-busd.service" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/install-data/org.plexa.Unified.service"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/dbus-1/services)
install(FILES "${PROJECT_BINARY_DIR}/install-data/plexa-busd.service"
        DESTINATION ${PLEXA_SYSTEMD_USER_UNIT_DIR})
# The same two files for the build tree's plexa-busd, for tests and for trying activation on a
# private bus (docs/dbus.md).
set(PLEXA_BUSD_EXEC "${PROJECT_BINARY_DIR}/bin/plexa-busd")
configure_file("${PROJECT_SOURCE_DIR}/dbus/org.plexa.Unified.service.in"
               "${PROJECT_BINARY_DIR}/share/dbus-1/services/org.plexa.Unified.service" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/systemd/user/plexa-busd.service.in"
               "${PROJECT_BINARY_DIR}/share/systemd/user/plexa-busd.service" @ONLY)
