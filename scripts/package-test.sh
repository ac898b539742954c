#!/usr/bin/env bash
# The package test: builds the Debian packages (scripts/package.sh), inspects them
# (dpkg-deb --contents, lintian: no error and no warning), extracts them (dpkg -x) into a scratch
# root and runs the tools from there against the packaged sample plug-ins, with the packaged man
# pages, completion, systemd unit and development files; last, the API reference builds without
# a warning. Nothing is installed on the machine.
#   scripts/package-test.sh              build the packages, then test them
#   scripts/package-test.sh --no-build   test the packages already in build/package/
set -euo pipefail
cd "$(dirname "$0")/.."
root_dir=$(pwd)
out="$root_dir/build/package"
scripts/ensure-packages.sh build shell dbus package >&2
[[ ${1:-} == --no-build ]] || scripts/package.sh

read -r version runtime < <(scripts/package.sh --info 2>/dev/null)
arch=$(dpkg --print-architecture)
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
scratch=$(mktemp -d)
bus_pid="" bridge_pid=""
cleanup() {
  # The bridge first (it stops on SIGTERM), then its bus; each wait is bounded.
  local pid
  for pid in $bridge_pid $bus_pid; do
    kill "$pid" 2>/dev/null
    timeout 10 tail --pid="$pid" -f /dev/null 2>/dev/null || kill -9 "$pid" 2>/dev/null
  done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "package test: FAIL: $*" >&2; exit 1; }
step() { echo "package test: $*" >&2; }

# 1. The four packages and what each holds. The runtime package is named after the SONAME's
# version (libplexaunified0.9 holds libPlexaUnified.so.0.9).
soversion=${runtime#libplexaunified}
declare -A holds=(
  [$runtime]="./usr/lib/$triplet/libPlexaUnified.so.$soversion ./usr/lib/$triplet/libPlexaUnifiedBus.so.$soversion ./usr/lib/$triplet/libplexalogger.so.0 ./usr/lib/$triplet/libTovikCoreUtils.so.0"
  [libplexaunified-dev]="./usr/include/PlexaUnified/framework/UnifiedFactory.h ./usr/include/PlexaUnified/bus/BusBridge.h ./usr/lib/$triplet/libPlexaUnified.so ./usr/lib/$triplet/libPlexaUnifiedBus.so ./usr/lib/$triplet/cmake/PlexaUnified/PlexaUnifiedConfig.cmake ./usr/lib/$triplet/cmake/PlexaUnified/PlexaPlugin.cmake ./usr/lib/$triplet/pkgconfig/PlexaUnified.pc ./usr/lib/$triplet/pkgconfig/PlexaUnifiedBus.pc"
  [plexa-unified-tools]="./usr/bin/plexa-shell ./usr/bin/plexa-busd ./usr/share/man/man1/plexa-shell.1.gz ./usr/share/man/man1/plexa-busd.1.gz ./usr/share/bash-completion/completions/plexa-shell ./usr/share/bash-completion/completions/plexa-busd ./usr/share/dbus-1/services/org.plexa.Unified.service ./usr/lib/systemd/user/plexa-busd.service"
  [plexa-unified-samples]="./usr/lib/$triplet/plexa-unified/resources/services/Contacts/Contacts.so ./usr/lib/$triplet/plexa-unified/resources/services/Contacts/Contacts.xml ./usr/lib/$triplet/plexa-unified/resources/services/Presence/Presence.so ./usr/lib/$triplet/plexa-unified/resources/services/Accounts/Accounts.so"
)
debs=()
for package in "${!holds[@]}"; do
  deb="$out/${package}_${version}_${arch}.deb"
  [[ -f $deb ]] || fail "no package $deb"
  debs+=("$deb")
  contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
  for file in ${holds[$package]}; do
    grep -qxF -- "$file" <<<"$contents" || fail "$package lacks $file"
  done
  # Nothing architecture-dependent below /usr/share, no tests or benchmarks.
  if grep -E '^\./usr/share/.*\.so$|_tests$|_bench$' <<<"$contents"; then
    fail "$package holds files it should not (above)"
  fi
  # Run-time dependencies come from ${shlibs:Depends}: every library package the binaries link.
  step "$package: $(dpkg-deb -f "$deb" Depends)"
done
[[ $(dpkg-deb -f "$out/plexa-unified-tools_${version}_${arch}.deb" Depends) == *"$runtime"* ]] ||
  fail "plexa-unified-tools does not depend on $runtime"

# 2. lintian: no error, no warning (overrides carry their reasons in debian/).
step "lintian"
lintian --fail-on error,warning --pedantic "${debs[@]}" || fail "lintian reported errors or warnings"

# 3. Extracted into a scratch root, the tools run from there on the packaged samples, with no
#    --resources: they find <libdir>/plexa-unified/resources from the library's own folder.
root="$scratch/root"
for deb in "${debs[@]}"; do dpkg -x "$deb" "$root"; done
export LD_LIBRARY_PATH="$root/usr/lib/$triplet"  # the packaged files carry no RUNPATH
shell="$root/usr/bin/plexa-shell" busd="$root/usr/bin/plexa-busd"
step "plexa-shell from the scratch root"
counted=$("$shell" --json call ContactService/contactCount) || fail "plexa-shell call failed"
[[ $counted == *'"type":"int","value":0'* ]] || fail "ContactService/contactCount answered $counted"
libraries=$("$shell" libraries) || fail "plexa-shell libraries failed"
for name in Accounts Contacts Presence; do
  grep -qF "$root/usr/lib/$triplet/plexa-unified/resources/services/$name/$name.so" <<<"$libraries" ||
    fail "plexa-shell libraries does not list the packaged $name:"$'\n'"$libraries"
done
"$shell" --version | grep -qF "$version" || fail "plexa-shell --version does not say $version"
"$busd" --version | grep -qF "$version" || fail "plexa-busd --version does not say $version"

step "plexa-busd from the scratch root on a private bus"
cat >"$scratch/bus.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:dir=$scratch</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
address=$(dbus-daemon --config-file="$scratch/bus.conf" --fork --print-address=1 --print-pid=3 \
  3>"$scratch/bus.pid") || fail "the private bus did not start"
bus_pid=$(cat "$scratch/bus.pid")
"$busd" --bus "$address" --log-file "$scratch/busd.log" &
bridge_pid=$!
timeout 30 gdbus wait --address "$address" --timeout 30 org.plexa.Unified ||
  fail "the packaged plexa-busd did not take its name"
answer=$(timeout 30 busctl --address="$address" get-property org.plexa.Unified \
  /org/plexa/Unified/ContactService org.plexa.Unified.ContactService contactCount) ||
  fail "busctl get-property failed"
[[ $answer == "i 0" ]] || fail "the packaged bridge answered \"$answer\""

# 4. The packaged man pages, completion and unit.
step "man pages, completion, systemd unit"
for page in plexa-shell plexa-busd; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man --warnings on the packaged $page.1: $warnings"
done
answer=$(
  # shellcheck source=/dev/null
  source "$root/usr/share/bash-completion/completions/plexa-shell"
  COMP_WORDS=("$shell" call Con) COMP_CWORD=2
  _plexa_shell
  echo "${COMPREPLY[*]}"
)
[[ $answer == "ContactService/" ]] || fail "completing 'plexa-shell call Con' gave '$answer'"
mkdir "$scratch/unit"
sed "s|^ExecStart=/|ExecStart=$root/|" "$root/usr/lib/systemd/user/plexa-busd.service" \
  >"$scratch/unit/plexa-busd.service"
MANPATH="$root/usr/share/man" systemd-analyze verify "$scratch/unit/plexa-busd.service" ||
  fail "systemd-analyze verify on the packaged unit"
grep -qx "Exec=/usr/bin/plexa-busd" "$root/usr/share/dbus-1/services/org.plexa.Unified.service" ||
  fail "the packaged service file does not start /usr/bin/plexa-busd"

# 5. The development package: the example plug-in built with its CMake package and with
#    pkg-config, each loaded by the packaged shell.
step "building a plug-in against the packaged development files"
cp -r examples/minimal-plugin "$scratch/minimal-plugin"
cmake -S "$scratch/minimal-plugin" -B "$scratch/minimal-build" -G Ninja \
  -DCMAKE_PREFIX_PATH="$root/usr" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$scratch/cmake.log" 2>&1 ||
  { cat "$scratch/cmake.log"; fail "configuring the example plug-in against the packages"; }
cmake --build "$scratch/minimal-build" >>"$scratch/cmake.log" 2>&1 ||
  { cat "$scratch/cmake.log"; fail "building the example plug-in against the packages"; }
greeted=$("$shell" --resources "$scratch/minimal-build/resources" call GreetingService/greet \
  -p "greet=string:name:Ada") || fail "the packaged shell could not call the CMake-built plug-in"
[[ $greeted == *"Hello, Ada!"* ]] || fail "the CMake-built plug-in answered $greeted"

export PKG_CONFIG_PATH="$root/usr/lib/$triplet/pkgconfig"
mkdir -p "$scratch/pc/services/Greeter"
# shellcheck disable=SC2046
c++ -std=c++20 -shared -fPIC -fvisibility=hidden -fvisibility-inlines-hidden \
  examples/minimal-plugin/GreeterPlugin.cpp -o "$scratch/pc/services/Greeter/Greeter.so" \
  $(pkg-config --cflags --libs PlexaUnified) || fail "building the plug-in with pkg-config"
cp examples/minimal-plugin/Greeter.xml "$scratch/pc/services/Greeter/Greeter.xml"
greeted=$("$shell" --resources "$scratch/pc" call GreetingService/greet -p "greet=string:name:Grace") ||
  fail "the packaged shell could not call the pkg-config plug-in"
[[ $greeted == *"Hello, Grace!"* ]] || fail "the pkg-config plug-in answered $greeted"
pkg-config --libs PlexaUnifiedBus | grep -q -- -lPlexaUnifiedBus || fail "pkg-config PlexaUnifiedBus"

# 6. The API reference of the public headers builds without a single Doxygen warning.
step "the API reference (docs-api)"
docs="$out/docs-build"
cmake -S "$root_dir" -B "$docs" -G Ninja -DPLEXA_BUILD_DOCS=ON -DPLEXA_BUILD_TESTS=OFF \
  -DPLEXA_BUILD_BENCHMARKS=OFF >"$scratch/docs.log" 2>&1 &&
  cmake --build "$docs" --target docs-api >>"$scratch/docs.log" 2>&1 ||
  { cat "$scratch/docs.log"; fail "the API reference has warnings"; }
[[ -f $docs/docs/api/html/index.html ]] || fail "docs-api made no html/index.html"

echo "package test: ok ($runtime $version and three more packages; the API reference)" >&2
