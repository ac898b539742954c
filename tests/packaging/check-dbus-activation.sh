#!/usr/bin/env bash
# D-Bus activation of plexa-busd: a private dbus-daemon whose configuration adds the folder of
# the session service file org.plexa.Unified.service starts the bridge on the first call to the
# name (without systemd it runs the file's Exec line), and the call gets the bridge's answer.
# The bridge must join the bus that started it: the daemon's environment names no session bus.
# Also checks the systemd user unit with systemd-analyze verify.
#   check-dbus-activation.sh BUILD_DIR
set -uo pipefail
build=$(readlink -f "$1")
services="$build/share/dbus-1/services"
unit="$build/share/systemd/user/plexa-busd.service"
work=$(mktemp -d)
daemon_pid="" bridge_pid=""

cleanup() {
  # The bridge first (it stops on SIGTERM), then its bus; each wait is bounded.
  local pid
  for pid in $bridge_pid $daemon_pid; do
    kill "$pid" 2>/dev/null
    timeout 10 tail --pid="$pid" -f /dev/null 2>/dev/null || kill -9 "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [[ -s $work/daemon.log ]] && sed 's/^/  daemon: /' "$work/daemon.log"
  exit 1
}

[[ -f $services/org.plexa.Unified.service ]] || fail "no service file in $services"
grep -qx "SystemdService=plexa-busd.service" "$services/org.plexa.Unified.service" ||
  fail "the service file names no SystemdService=plexa-busd.service"

MANPATH="$build/share/man" systemd-analyze verify "$unit" >"$work/verify.log" 2>&1 ||
  fail "systemd-analyze verify $unit: $(cat "$work/verify.log")"
grep -qx "Type=dbus" "$unit" && grep -qx "BusName=org.plexa.Unified" "$unit" ||
  fail "the unit is not Type=dbus with BusName=org.plexa.Unified"

cat >"$work/bus.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
address=$(env -u DBUS_SESSION_BUS_ADDRESS -u DBUS_STARTER_ADDRESS -u DBUS_STARTER_BUS_TYPE \
  dbus-daemon --config-file="$work/bus.conf" --fork --print-address=1 --print-pid=3 \
  3>"$work/daemon.pid" 2>"$work/daemon.log") || fail "the private dbus-daemon did not start"
daemon_pid=$(cat "$work/daemon.pid")
[[ -n $address ]] || fail "the private dbus-daemon printed no address"

bus() { timeout 30 busctl --address="$address" "$@"; }
owned=$(bus call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus NameHasOwner s org.plexa.Unified)
[[ $owned == "b false" ]] || fail "org.plexa.Unified is owned before any call: $owned"

# The first call starts the bridge and gets its answer.
answer=$(bus call org.plexa.Unified /org/plexa/Unified/ContactService \
  org.freedesktop.DBus.Properties Get ss org.plexa.Unified.ContactService contactCount 2>&1) ||
  fail "the activating call failed: $answer"
[[ $answer == "v i 0" ]] || fail "the activating call answered \"$answer\", expected \"v i 0\""
bridge_pid=$(bus call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus \
  GetConnectionUnixProcessID s org.plexa.Unified | cut -d' ' -f2)
[[ $bridge_pid =~ ^[0-9]+$ ]] || fail "no process owns org.plexa.Unified after the call"
exe=$(readlink -f "/proc/$bridge_pid/exe")
[[ $exe == "$(readlink -f "$build/bin/plexa-busd")" ]] ||
  fail "org.plexa.Unified is owned by $exe, not the service file's plexa-busd"

# The running bridge keeps answering; a second call starts nothing new.
answer=$(bus call org.plexa.Unified /org/plexa/Unified/ContactService \
  org.plexa.Unified.ContactService addContact_ss ss "Ada Lovelace" ada@example.org 2>&1) ||
  fail "addContact failed: $answer"
[[ $answer == "o \"/org/plexa/Unified/objects/"* ]] || fail "addContact answered \"$answer\""
again=$(bus call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus \
  GetConnectionUnixProcessID s org.plexa.Unified | cut -d' ' -f2)
[[ $again == "$bridge_pid" ]] || fail "a second bridge ($again) replaced the first ($bridge_pid)"
echo "activation: ok (bridge $bridge_pid)"
