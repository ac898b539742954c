#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the default preset and takes a short tour through
# plexa-shell on the sample plug-ins. With arguments, runs plexa-shell with them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh build test shell dbus
jobs=$(nproc)
cmake --preset default
cmake --build --preset default -j "$jobs"
shell=build/default/bin/plexa-shell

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
