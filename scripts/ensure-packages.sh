#!/usr/bin/env bash
# Installs the Debian packages of the named groups that are missing.
# As root it runs apt-get; otherwise it prints the one command to run as root and fails.
#   scripts/ensure-packages.sh build test bench shell dbus fuzz abi
set -euo pipefail

declare -A groups=(
  [build]="build-essential cmake ninja-build pkg-config libxml2-dev libssl-dev libspdlog-dev libfmt-dev libsystemd-dev"
  [test]="libgtest-dev libgmock-dev zlib1g-dev"
  [bench]="libbenchmark-dev libboost-dev libtbb-dev libconcurrentqueue-dev librttr-dev"
  [shell]="libcli11-dev nlohmann-json3-dev libedit-dev"
  [dbus]="libsystemd-dev dbus-daemon systemd libglib2.0-bin python3-dbus python3-gi"
  [fuzz]="clang-14 libclang-rt-14-dev"
  [abi]="abigail-tools"
)

wanted=()
for group in "$@"; do
  [[ -n "${groups[$group]:-}" ]] || { echo "unknown package group: $group" >&2; exit 2; }
  read -r -a pkgs <<<"${groups[$group]}"
  wanted+=("${pkgs[@]}")
done

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing Debian packages. Install them as root (the command needs root rights):" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
fi
