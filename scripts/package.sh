#!/usr/bin/env bash
# Builds the Debian packages of the tree (no test suites, no benchmarks) into build/package/:
#   lib<framework SONAME>   the shared libraries (framework, D-Bus bridge, logger, utilities)
#   libplexaunified-dev     headers, CMake package, pkg-config modules
#   plexa-unified-tools     plexa-shell, plexa-busd, man pages, completion, D-Bus/systemd files
#   plexa-unified-samples   the sample plug-ins with their manifests
# Install them with `sudo apt install ./build/package/*.deb`.
#
# The runtime package's name and the version come from the tree: a quick configure reads the
# project's version and the framework library's SONAME, and the package's debian/control and
# debian/changelog are generated from them in a copy of the tree (build/package/src), so the
# checkout stays untouched. Set-up output goes to build/package/package.log.
#   scripts/package.sh            build the packages
#   scripts/package.sh --info     print "<version> <runtime package>" and stop
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out="$root/build/package"
mkdir -p "$out"
log="$out/package.log"
: >"$log"

phase_tail_lines=25
source scripts/phase.sh

info_only=false
[[ ${1:-} == --info ]] && info_only=true

if ! $info_only; then
  phase "checking the Debian packages" scripts/ensure-packages.sh build shell package
fi

# The version and the SONAME, as the tree's CMake files make them.
probe="$out/probe"
rm -rf "$probe"
phase "reading the version and the SONAME" cmake -S "$root" -B "$probe" -G Ninja \
  -DPLEXA_BUILD_TESTS=OFF -DPLEXA_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$probe/CMakeCache.txt")
soname=$(sed -n 's/^ *SONAME = \(libPlexaUnified\.so[.0-9]*\)$/\1/p' "$probe/build.ninja" | head -n 1)
rm -rf "$probe"
if [[ -z $version || ! $soname =~ ^libPlexaUnified\.so\.([0-9][.0-9]*)$ ]]; then
  echo "plexa: cannot read the version (\"$version\") or the SONAME (\"$soname\")" >&2
  exit 1
fi
# Debian's rule: the library's name in lower case followed by its SONAME version.
runtime="libplexaunified${BASH_REMATCH[1]}"
if $info_only; then
  echo "$version $runtime"
  exit 0
fi

# A copy of the tree: the files git knows (tracked and not ignored), or everything but build/.
src="$out/src/plexa-unified-$version"
rm -rf "$out/src" "$out/dbgsym" "$out"/*.deb "$out"/*.changes "$out"/*.buildinfo
mkdir -p "$src"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$root" ls-files -z --cached --others --exclude-standard |
    (cd "$root" && xargs -0 cp --parents -t "$src" -- 2>/dev/null || true)
  # Files deleted in the working tree but still tracked are simply absent.
else
  tar -C "$root" --exclude=./build --exclude='./build-*' -cf - . | tar -C "$src" -xf -
fi

# The generated pieces of debian/.
sed "s/@RUNTIME_PACKAGE@/$runtime/g" "$src/debian/control.in" >"$src/debian/control"
rm "$src/debian/control.in"
mv "$src/debian/runtime.install" "$src/debian/$runtime.install"
# Files of the runtime package are kept under the name "runtime" in the tree.
for piece in "$src"/debian/runtime.*; do
  [[ -e $piece ]] && mv "$piece" "$src/debian/$runtime.${piece##*/runtime.}"
done
when=$(git -C "$root" log -1 --format=%aD 2>/dev/null || date -R)
commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo "no git")
cat >"$src/debian/changelog" <<CHANGELOG
plexa-unified ($version) unstable; urgency=medium

  * PlexaUnified $version, built from the source tree (commit $commit).

 -- PlexaUnified developers <plexa-unified@lists.plexa.org>  $when
CHANGELOG

jobs=${PLEXA_PACKAGE_JOBS:-4}
export DEB_BUILD_OPTIONS="parallel=$jobs nocheck ${DEB_BUILD_OPTIONS:-}"
phase "building the packages (dpkg-buildpackage)" \
  bash -c "cd '$src' && dpkg-buildpackage -us -uc -b"
# The four packages side by side (sudo apt install ./build/package/*.deb); the detached debug
# symbols apart, in build/package/dbgsym/.
rm -rf "$out/dbgsym"
mkdir -p "$out/dbgsym"
mv "$out"/src/*-dbgsym_*.deb "$out/dbgsym/" 2>/dev/null || true
mv "$out"/src/*.deb "$out"/src/*.changes "$out"/src/*.buildinfo "$out"/
echo "plexa: packages in $out:" >&2
ls -1 "$out"/*.deb >&2
