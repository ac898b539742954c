#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the default preset and runs the example host.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh build test
jobs=$(nproc)
cmake --preset default
cmake --build --preset default -j "$jobs" --target plexa-example-host
exec build/default/bin/plexa-example-host "$@"
