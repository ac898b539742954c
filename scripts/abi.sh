#!/usr/bin/env bash
# The ABI check of the framework's shared libraries against the baseline kept in abi/.
#
#   scripts/abi.sh check    [BUILD_DIR]   compare the built libraries with the baseline (CI)
#   scripts/abi.sh baseline [BUILD_DIR]   replace the baseline with the built libraries' ABI
#
# BUILD_DIR is a build of the default preset (RelWithDebInfo: the libraries carry the debug
# information abidw reads), build/default unless given. The build is installed into a scratch
# prefix, and libPlexaUnified.so and libPlexaUnifiedBus.so are described by abidw limited to the
# installed public headers: a type only internal headers define counts as opaque, so changing it
# changes no ABI. The baseline is abi/<library>.abi, made from the version in abi/VERSION.
#
# check: while the built version equals abi/VERSION, any change abidiff reports (a public class's
# layout, an exported symbol added, removed or changed) fails the check with abidiff's report:
# bump the minor version (docs: README, "Versions") or undo the change. When the built version
# differs from abi/VERSION, the report is printed for information and the check passes: a new
# baseline is due, made with `scripts/abi.sh baseline` and committed with the version bump.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/abi.sh check|baseline [BUILD_DIR]" >&2
  exit 2
}
mode=${1:-}
[[ "$mode" == check || "$mode" == baseline ]] || usage
build=${2:-build/default}
libraries=(libPlexaUnified libPlexaUnifiedBus)
baseline_dir=abi

scripts/ensure-packages.sh abi
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  echo "abi.sh: $build is no build directory: build the default preset first" \
       "(cmake --preset default && cmake --build --preset default)" >&2
  exit 2
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
if ! cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log" >&2
  echo "abi.sh: installing $build into a scratch prefix failed" >&2
  exit 1
fi
headers="$prefix/include/PlexaUnified"
version_file=$(find "$prefix" -name PlexaUnifiedConfigVersion.cmake -print -quit)
version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' "$version_file")
[[ -n "$version" ]] || { echo "abi.sh: no version in $version_file" >&2; exit 1; }

# describe <library> <out-file>: the library's ABI as abidw writes it, without build paths or
# source locations, with type ids that do not move when unrelated types are added.
describe() {
  local file
  file=$(find "$prefix" -name "$1.so" -print -quit)
  [[ -n "$file" ]] || { echo "abi.sh: $1.so is not in the installation of $build" >&2; exit 1; }
  abidw --headers-dir "$headers" --drop-private-types --no-show-locs --no-corpus-path \
        --no-comp-dir-path --type-id-style hash --out-file "$2" "$file"
}

if [[ "$mode" == baseline ]]; then
  mkdir -p "$baseline_dir"
  for library in "${libraries[@]}"; do
    describe "$library" "$baseline_dir/$library.abi"
  done
  echo "$version" >"$baseline_dir/VERSION"
  echo "abi.sh: new baseline of version $version in $baseline_dir/; commit it with the version"
  exit 0
fi

baseline_version=$(cat "$baseline_dir/VERSION" 2>/dev/null || true)
[[ -n "$baseline_version" ]] || { echo "abi.sh: no baseline ($baseline_dir/VERSION): run scripts/abi.sh baseline" >&2; exit 1; }
failed=0
for library in "${libraries[@]}"; do
  [[ -f "$baseline_dir/$library.abi" ]] || { echo "abi.sh: no baseline $baseline_dir/$library.abi" >&2; exit 1; }
  describe "$library" "$scratch/$library.abi"
  # abidiff's exit status is a bit set: 1 error, 2 usage error, 4 ABI change, 8 incompatible
  # change. An addition alone may leave it 0, so the report itself decides.
  status=0
  abidiff --no-show-locs "$baseline_dir/$library.abi" "$scratch/$library.abi" \
    >"$scratch/$library.report" 2>&1 || status=$?
  if (( status & 3 )); then
    cat "$scratch/$library.report" >&2
    echo "abi.sh: abidiff could not compare $library (status $status)" >&2
    exit 1
  fi
  if (( status == 0 )) && ! grep -Eq '[1-9][0-9]* (Removed|Changed|Added)' "$scratch/$library.report"; then
    echo "abi.sh: $library: no ABI change since $baseline_version"
    continue
  fi
  if [[ "$version" == "$baseline_version" ]]; then
    echo "abi.sh: $library: the ABI changed, but the version is still $version, the baseline's:" >&2
    cat "$scratch/$library.report" >&2
    failed=1
  else
    echo "abi.sh: $library: version $version, baseline $baseline_version: a new baseline is due" \
         "(scripts/abi.sh baseline). Changes since the baseline:"
    cat "$scratch/$library.report"
  fi
done
if (( failed )); then
  echo "abi.sh: bump the minor version while 0.x (README, \"Versions\"), add a CHANGELOG.md line" \
       "and make a new baseline with scripts/abi.sh baseline; or undo the change" >&2
  exit 1
fi
