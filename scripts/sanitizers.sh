#!/usr/bin/env bash
# Builds and tests the sanitizer presets (asan, tsan) given on the command line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh build test shell dbus
jobs=$(nproc)
for preset in "${@:-asan tsan}"; do
  for p in $preset; do
    cmake --preset "$p"
    cmake --build --preset "$p" -j "$jobs"
    ctest --preset "$p" -j "$jobs"
  done
done
