# Script of the packaging test (cmake -P). Every step works in WORK_DIR, which it empties first;
# nothing built here may see the source or build tree except through the installed prefix.
cmake_minimum_required(VERSION 3.20)

if(SANITIZER)
  message("PACKAGING TEST SKIPPED: a '${SANITIZER}' sanitizer build installs instrumented "
          "libraries that an out-of-tree build cannot link without the same flags")
  return()
endif()

set(prefix "${WORK_DIR}/prefix")
set(resources "${WORK_DIR}/resources")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# Runs a command; fails the test with its output unless it exits 0. OUTPUT receives stdout.
function(run step)
  cmake_parse_arguments(ARG "" "OUTPUT" "" ${ARGN})
  execute_process(COMMAND ${ARG_UNPARSED_ARGUMENTS}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${step} failed (${code}):\n${out}\n${err}")
  endif()
  if(ARG_OUTPUT)
    set(${ARG_OUTPUT} "${out}" PARENT_SCOPE)
  endif()
endfunction()

# Configures and builds a project against the installed prefix only.
function(build_against_prefix step source binary)
  run("${step}: configure" "${CMAKE_COMMAND}" -S "${source}" -B "${binary}" -G "${GENERATOR}"
      "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_PREFIX_PATH=${prefix}"
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  run("${step}: build" "${CMAKE_COMMAND}" --build "${binary}" -j 4)
endfunction()

# The bridge library follows the framework's SONAME policy.
string(REPLACE "libPlexaUnified." "libPlexaUnifiedBus." BUS_SONAME "${FRAMEWORK_SONAME}")
run("install" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
foreach(installed
    bin/plexa-shell bin/plexa-busd
    lib/${FRAMEWORK_SONAME} lib/libplexalogger.so.0 lib/libTovikCoreUtils.so.0
    lib/${BUS_SONAME}
    lib/cmake/PlexaUnified/PlexaUnifiedConfig.cmake
    lib/cmake/PlexaUnified/PlexaUnifiedConfigVersion.cmake
    lib/pkgconfig/PlexaUnified.pc lib/pkgconfig/PlexaUnifiedBus.pc
    lib/plexa-unified/resources/services/Contacts/Contacts.xml
    lib/plexa-unified/resources/services/Contacts/Contacts.so
    share/man/man1/plexa-shell.1 share/man/man1/plexa-busd.1
    share/bash-completion/completions/plexa-shell share/bash-completion/completions/plexa-busd
    share/dbus-1/services/org.plexa.Unified.service
    lib/systemd/user/plexa-busd.service)
  if(NOT EXISTS "${prefix}/${installed}")
    message(FATAL_ERROR "the installation lacks ${installed}")
  endif()
endforeach()

# The installed libraries and the shell need nothing of the logging backend at run time: spdlog
# and fmt are compiled into plexalogger (header-only), so an installed prefix runs on a machine
# without libspdlog or libfmt.
find_program(READELF readelf)
if(READELF)
  foreach(binary lib/libplexalogger.so.0 lib/${FRAMEWORK_SONAME} lib/libTovikCoreUtils.so.0
                 bin/plexa-shell)
    execute_process(COMMAND "${READELF}" -d "${prefix}/${binary}" OUTPUT_VARIABLE dynamic)
    if(dynamic MATCHES "NEEDED[^\n]*(libspdlog|libfmt)")
      message(FATAL_ERROR "${binary} needs ${CMAKE_MATCH_1} at run time:\n${dynamic}")
    endif()
  endforeach()
endif()

# Each installed header compiles on its own: one translation unit per header, built against
# the installed package, so an include of a header that is not installed fails here.
set(headers_project "${WORK_DIR}/headers")
file(GLOB_RECURSE headers RELATIVE "${prefix}/include/PlexaUnified" "${prefix}/include/PlexaUnified/*.h")
if(NOT headers)
  message(FATAL_ERROR "no headers installed below ${prefix}/include/PlexaUnified")
endif()
set(units "")
foreach(header ${headers})
  string(MAKE_C_IDENTIFIER "${header}" unit)
  file(WRITE "${headers_project}/${unit}.cpp" "#include \"${header}\"\n")
  list(APPEND units "${unit}.cpp")
endforeach()
list(JOIN units "\n  " unit_list)
file(WRITE "${headers_project}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.20)
project(PlexaUnifiedHeaders LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
find_package(PlexaUnified CONFIG REQUIRED)
add_library(headers OBJECT\n  ${unit_list})
target_compile_options(headers PRIVATE -Wall -Wextra -Werror)
target_link_libraries(headers PRIVATE PlexaUnified::PlexaUnified PlexaUnified::PlexaUnifiedBus)
")
build_against_prefix("installed headers" "${headers_project}" "${WORK_DIR}/headers-build")

# The example plug-in, built out of tree and dropped into a resources folder of its own.
file(COPY "${SOURCE_DIR}/examples/minimal-plugin/" DESTINATION "${WORK_DIR}/minimal-plugin")
build_against_prefix("examples/minimal-plugin" "${WORK_DIR}/minimal-plugin"
                     "${WORK_DIR}/minimal-plugin-build")
file(COPY "${WORK_DIR}/minimal-plugin-build/resources/services/Greeter"
     DESTINATION "${resources}/services")

# The installed shell loads it, calls its method, and sets and reads its property.
set(shell "${prefix}/bin/plexa-shell")
run("plexa-shell call" "${shell}" --json --resources "${resources}"
    call GreetingService/greet -p "greet=string:name:Ada" OUTPUT greeted)
if(NOT greeted MATCHES "\"type\":\"string\",\"value\":\"Hello, Ada!\"")
  message(FATAL_ERROR "GreetingService/greet answered:\n${greeted}")
endif()
file(WRITE "${WORK_DIR}/script.txt"
  "set GreetingService/greeting string:Welcome\ncall GreetingService/greet -p greet=string:name:Ada\n")
run("plexa-shell script" "${shell}" --json --resources "${resources}"
    INPUT_FILE "${WORK_DIR}/script.txt" OUTPUT scripted)
if(NOT scripted MATCHES "\"value\":\"Welcome, Ada!\"")
  message(FATAL_ERROR "after setting the greeting, the script printed:\n${scripted}")
endif()

# Without --resources the installed shell finds the installed sample plug-ins.
run("plexa-shell default resources" "${shell}" --json call ContactService/contactCount
    OUTPUT counted)
if(NOT counted MATCHES "\"type\":\"int\",\"value\":0")
  message(FATAL_ERROR "ContactService/contactCount answered:\n${counted}")
endif()

# A host without CMake: pkg-config gives the flags for a five-line program.
if(NOT PKG_CONFIG)
  message(FATAL_ERROR "pkg-config is needed for the pkg-config part of this test")
endif()
set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig")
run("pkg-config" "${PKG_CONFIG}" --cflags --libs PlexaUnified OUTPUT flags)
string(STRIP "${flags}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
file(WRITE "${WORK_DIR}/host.cpp" "#include <cstdio>
#include \"framework/FrameworkVersion.h\"
int main() {
    std::printf(\"%s %d\\n\", PlexaUnified_getVersion(), PlexaUnified::FrameworkVersion::isCompatibleWithHeaders());
}
")
run("pkg-config host: compile" "${CXX_COMPILER}" "${WORK_DIR}/host.cpp" -o "${WORK_DIR}/host"
    ${flags} "-Wl,-rpath,${prefix}/lib")
run("pkg-config host: run" "${WORK_DIR}/host" OUTPUT version)
string(STRIP "${version}" version)
file(READ "${prefix}/lib/pkgconfig/PlexaUnified.pc" pc)
string(REGEX MATCH "Version: ([0-9.]+)" _ "${pc}")
if(NOT version STREQUAL "${CMAKE_MATCH_1} 1")
  message(FATAL_ERROR "the pkg-config host printed \"${version}\", expected \"${CMAKE_MATCH_1} 1\"")
endif()
run("pkg-config PlexaUnifiedBus" "${PKG_CONFIG}" --cflags --libs PlexaUnifiedBus OUTPUT bus_flags)
if(NOT bus_flags MATCHES "-lPlexaUnifiedBus" OR NOT bus_flags MATCHES "-lPlexaUnified( |$)")
  message(FATAL_ERROR "pkg-config PlexaUnifiedBus gave: ${bus_flags}")
endif()

# A plug-in without CMake, as docs/plugins.md builds it: shared, PIC, hidden visibility, no
# "lib" prefix, laid out as services/<Name>/<Name>.so beside <Name>.xml; the installed shell
# loads it from there.
set(pc_resources "${WORK_DIR}/pc-resources")
file(MAKE_DIRECTORY "${pc_resources}/services/Greeter")
run("pkg-config plug-in: compile" "${CXX_COMPILER}" -shared -fPIC -fvisibility=hidden
    -fvisibility-inlines-hidden "${SOURCE_DIR}/examples/minimal-plugin/GreeterPlugin.cpp"
    -I "${SOURCE_DIR}/examples/minimal-plugin" -o "${pc_resources}/services/Greeter/Greeter.so"
    ${flags} "-Wl,-rpath,${prefix}/lib")
file(COPY_FILE "${SOURCE_DIR}/examples/minimal-plugin/Greeter.xml"
     "${pc_resources}/services/Greeter/Greeter.xml")
execute_process(COMMAND "${READELF}" --dyn-syms -W "${pc_resources}/services/Greeter/Greeter.so"
                OUTPUT_VARIABLE symbols)
string(REGEX MATCHALL "[^\n]* GLOBAL +DEFAULT +[0-9]+ [^\n]*" exported "${symbols}")
list(LENGTH exported exported_count)
if(NOT exported_count EQUAL 1 OR NOT exported MATCHES "InjectGreeter")
  message(FATAL_ERROR "the pkg-config plug-in should export InjectGreeter alone:\n${exported}")
endif()
run("plexa-shell with the pkg-config plug-in" "${shell}" --json --resources "${pc_resources}"
    call GreetingService/greet -p "greet=string:name:Grace" OUTPUT pc_greeted)
if(NOT pc_greeted MATCHES "\"value\":\"Hello, Grace!\"")
  message(FATAL_ERROR "the pkg-config plug-in answered:\n${pc_greeted}")
endif()
