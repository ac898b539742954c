#!/usr/bin/env bash
# Runs the shell and Python examples of docs/dbus.md, in order, from the build folder, and checks
# the results the document shows: every output line it prints in the client commands (a comment
# line "#   <output>") must be printed as it stands. Usage: run-doc-examples.sh DOCS/dbus.md (in
# the build folder).
set -euo pipefail
doc="$1"
script=$(mktemp)
trap 'rm -f "$script"; [[ -f /tmp/plexa-bus.pid ]] && kill "$(cat /tmp/plexa-bus.pid)" 2>/dev/null || true' EXIT
/usr/bin/python3 - "$doc" >"$script" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
shell = re.findall(r"```sh\n(.*?)```", text, re.S)
python = re.findall(r"```python\n(.*?)```", text, re.S)
print("set -euo pipefail")
print(shell[0])                                   # a private bus and the bridge on it
for line in shell[1].splitlines():                # the client commands, monitor left out
    if "monitor" not in line:
        print(line)
print("/usr/bin/python3 - <<'PYTHON'\n" + python[0] + "PYTHON")
print("kill %1; wait %1 || true; kill $(cat /tmp/plexa-bus.pid)")
PY
mapfile -t shown < <(/usr/bin/python3 - "$doc" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
clients = re.findall(r"```sh\n(.*?)```", text, re.S)[1]
for output in re.findall(r"^#   (.+?)\s*(?:\(.*)?$", clients, re.M):
    print(output)
PY
)
[[ ${#shown[@]} -ge 3 ]] || { echo "docs/dbus.md shows fewer outputs than expected: ${shown[*]}"; exit 1; }
out=$(bash "$script" 2>&1) || { echo "$out"; exit 1; }
for expected in 'org.plexa.Unified.ContactService    interface' "${shown[@]}"; do
  grep -qF -- "$expected" <<<"$out" || { echo "missing: $expected"; echo "$out"; exit 1; }
done
[[ "$(tail -n 1 <<<"$out")" == "1" ]] || { echo "the Python example did not print 1"; echo "$out"; exit 1; }
echo "docs/dbus.md examples: 1 passed, 0 failed"
