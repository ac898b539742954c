#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the default preset and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh build test bench shell dbus
jobs=$(nproc)
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
