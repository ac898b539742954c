#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the framework, the sample plug-ins and plexa-shell
# (the `run` preset: no test suites, no benchmarks) and takes a short tour through the shell.
# With arguments, runs plexa-shell with them instead.
#
# Set-up output (apt-get, cmake, ninja) goes to build/run-setup.log; stderr gets one line per
# phase, and the log's path when a phase fails. Standard output carries only the shell's output,
# so `scripts/run.sh --json libraries | jq` works.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
log=build/run-setup.log
: >"$log"

source scripts/phase.sh

phase "checking the Debian packages" scripts/ensure-packages.sh build shell
phase "configuring (preset run)" cmake --preset run
phase "building the framework, the samples and plexa-shell" \
  cmake --build --preset run -j "$(nproc)"
shell=build/run/bin/plexa-shell
echo "plexa: ready: $shell" >&2

if [[ $# -gt 0 ]]; then
  exec "$shell" "$@"
fi

# Runs one command line of the tour, showing it first; a failing step is shown, not fatal.
step() {
  echo "\$ plexa-shell $*"
  "$shell" "$@" 2>&1 || echo "(exit code $?)"
  echo
}

# Runs a script on plexa-shell's standard input: one session, so objects it returns are
# remembered by GUID for the lines after.
session() {
  local script
  script=$(cat)
  echo "\$ plexa-shell <<'EOF'"
  echo "$script"
  echo "EOF"
  "$shell" <<<"$script" 2>&1 || echo "(exit code $?)"
  echo
}

echo "== The libraries the manifests list (nothing is loaded yet)"
step libraries

echo "== What the contact service offers"
step introspect ContactService

echo "== Adding and finding a contact, then reaching it by GUID; a parameter error last"
session <<'EOF'
call ContactService/addContact -p "addContact=string:displayName:Ada Lovelace" -p addContact=string:email:ada@example.org
call ContactService/findContact/displayName -p findContact=string:query:ada@example.org
get UnifiedBusinessObject:2/email
call ContactService/contactAt -p contactAt=int:index:first
call ContactService/contactAt -p contactAt=string:index:0
EOF

echo "== Starting the presence feature set and watching the remote changes it makes"
session <<'EOF'
set PresenceService/simulationPeriod int:250
feature start 41
monitor PresenceService/lastRemoteChange --count 4 --timeout 10
feature stop 41
EOF
