#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the default preset and runs every test.
#
# Set-up output (apt-get, cmake, ninja) and ctest's progress go to build/test-setup.log; stderr
# gets one line per phase, and the log's last lines and path when a set-up phase fails. The
# terminal shows ctest's summary and, when tests fail, their output (ctest runs the failed tests
# again with --output-on-failure). The exit code is ctest's.
# PLEXA_JOBS sets the parallel jobs of the build and of ctest (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
log=build/test-setup.log
: >"$log"
jobs=${PLEXA_JOBS:-$(nproc)}  # PLEXA_JOBS=4 shares a machine

source scripts/phase.sh

phase "checking the Debian packages" scripts/ensure-packages.sh build test bench shell dbus
phase "configuring (preset default)" cmake --preset default
phase "building" cmake --build --preset default -j "$jobs"

echo "plexa: running the tests ..." >&2
status=0
ctest --preset default -j "$jobs" >>"$log" 2>&1 || status=$?
# The summary: from the pass rate on (the failed tests are listed there too).
sed -n '/% tests passed/,$p' "$log"
if [[ $status -ne 0 ]]; then
  echo "plexa: the output of the failed tests:" >&2
  ctest --preset default --rerun-failed --output-on-failure || true
  echo "plexa: the whole log is $log" >&2
fi
exit "$status"
