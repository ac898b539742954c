#!/usr/bin/env bash
# Drives the bash completion functions of plexa-shell and plexa-busd as bash does on a TAB
# (COMP_WORDS, COMP_CWORD) and checks their answers against the build tree's tools and manifests.
#   check-completion.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin_dir=$1 source_dir=$2
# shellcheck source=/dev/null
source "$source_dir/completion/plexa-shell"
# shellcheck source=/dev/null
source "$source_dir/completion/plexa-busd"
shell="$bin_dir/plexa-shell" busd="$bin_dir/plexa-busd"

# A resources folder of its own: one manifest whose library does not exist, so an answer from it
# shows that completion reads manifests only.
fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
mkdir -p "$fixture/services/Fixture"
cat >"$fixture/services/Fixture/Fixture.xml" <<'XML'
<library><name>Fixture</name><path>Fixture</path>
  <services><service name="FixtureService" id="9"/><service name="OtherService" id="10"/></services>
  <featuresets><featureset name="FixtureFeatures" id="77"/></featuresets>
</library>
XML

failures=0
# complete FUNCTION EXPECTED WORD...: the last word is the one being completed; EXPECTED is the
# sorted answer joined by spaces, or "has:X" for an answer that must hold X.
complete_check() {
  local function=$1 expected=$2
  shift 2
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$function"
  local answer
  answer=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//')
  if [[ $expected == has:* ]]; then
    [[ " $answer " == *" ${expected#has:} "* ]] && return 0
  elif [[ $answer == "$expected" ]]; then
    return 0
  fi
  echo "FAIL: completing '${*}' gave '$answer', expected '$expected'"
  failures=$((failures + 1))
}

# plexa-shell: commands, options and their values.
complete_check _plexa_shell "call" "$shell" ca
complete_check _plexa_shell "has:libraries" "$shell" ""
complete_check _plexa_shell "--resources --reveal-secrets" "$shell" --re
complete_check _plexa_shell "--count" "$shell" monitor ContactService/status --co
complete_check _plexa_shell "has:--parameter" "$shell" call ContactService/x -
complete_check _plexa_shell "info" "$shell" --log in
complete_check _plexa_shell "start status stop" "$shell" feature st
# Service names from the default resources folder (the build tree's samples) ...
complete_check _plexa_shell "ContactService/" "$shell" call Con
complete_check _plexa_shell "PresenceService/" "$shell" --json get Pres
complete_check _plexa_shell "has:Raven" "$shell" auth ""
# ... and from the one --resources names, whatever its place.
complete_check _plexa_shell "FixtureService/ OtherService/" "$shell" --resources "$fixture" introspect ""
complete_check _plexa_shell "FixtureService/" "$shell" --resources="$fixture" call F
complete_check _plexa_shell "77" "$shell" --resources "$fixture" feature status ""
# Nothing is offered past a service's name (members would need the plug-in's code) or for a
# second path.
complete_check _plexa_shell "" "$shell" call ContactService/
complete_check _plexa_shell "" "$shell" --resources "$fixture" call FixtureService/x ""

# plexa-busd: options and their values.
complete_check _plexa_busd "--bus" "$busd" --bu
complete_check _plexa_busd "session system" "$busd" --bus s
complete_check _plexa_busd "has:--recent-objects" "$busd" --log info ""

[[ $failures -eq 0 ]] && echo "completion: ok"
exit $((failures > 0))
