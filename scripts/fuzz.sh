#!/usr/bin/env bash
# Builds the libFuzzer targets (preset `fuzz`) and runs each for SECONDS (default 20) on a copy
# of its seed corpus in a temporary folder. Fails when a target reports a fault. Inputs reach
# 64 KiB (the default manifest size limit, so the Manifest target tries every size a host
# admits); one input taking more than 10 s or the run more than 2 GiB counts as a fault.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
scripts/ensure-packages.sh build fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${PLEXA_JOBS:-6}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  binary=build/fuzz/bin/fuzz_$target
  [[ -x "$binary" ]] || { echo "fuzz: no binary for $target" >&2; status=1; continue; }
  mkdir -p "$work/$target" "$work/$target-artifacts"
  cp "$corpus"/* "$work/$target/"
  echo "fuzz: $target for ${seconds}s"
  if ! "$binary" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$work/$target-artifacts/" "$work/$target" >"$work/$target.log" 2>&1; then
    echo "fuzz: $target FAILED" >&2
    tail -n 60 "$work/$target.log" >&2
    mkdir -p build/fuzz/findings
    cp "$work/$target-artifacts"/* build/fuzz/findings/ 2>/dev/null || true
    status=1
  else
    grep -E "stat::number_of_executed_units" "$work/$target.log" | sed "s/^/fuzz: $target /" || true
  fi
done
exit $status
