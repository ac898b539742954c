#!/usr/bin/env bash
# Builds the benchmarks in Release and runs every one of them with repetitions, then prints the
# table of medians and ratios to the peers (scripts/bench_report.py).
#   scripts/bench.sh                 full run (5 repetitions, interleaved)
#   scripts/bench.sh --smoke         each binary of the default build once with a tiny minimum time
#                                    (CI: they start, run and write JSON the report reads)
#   BENCH_FILTER=regex scripts/bench.sh   only the matching benchmarks
set -euo pipefail
cd "$(dirname "$0")/.."

smoke=0
[[ "${1:-}" == "--smoke" ]] && smoke=1

preset=release
[[ $smoke -eq 1 ]] && preset=${BENCH_PRESET:-default}
jobs=${BENCH_JOBS:-$(nproc)}

if [[ $smoke -eq 0 ]]; then
  scripts/ensure-packages.sh build bench shell dbus
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" --target benchmarks
fi

bindir="build/$preset"
outdir="$bindir/bench-results"
mkdir -p "$outdir"
rm -f "$outdir"/*.json

mapfile -t binaries < <(find "$bindir/bin" -maxdepth 1 -type f -name '*_bench' -perm -u+x | sort)
[[ ${#binaries[@]} -gt 0 ]] || { echo "no benchmark binaries under $bindir/bin" >&2; exit 1; }

for binary in "${binaries[@]}"; do
  name=$(basename "$binary")
  args=(--benchmark_out="$outdir/$name.json" --benchmark_out_format=json)
  if [[ $smoke -eq 1 ]]; then
    # Leaves out the largest sizes (10 000 generated manifests, 1M tasks on 2-8 threads).
    args+=(--benchmark_min_time=0.001 --benchmark_filter="${BENCH_FILTER:--manifests:10000|Throughput/[248]}")
  else
    args+=(--benchmark_repetitions="${BENCH_REPETITIONS:-5}" --benchmark_report_aggregates_only=true
           --benchmark_enable_random_interleaving=true --benchmark_filter="${BENCH_FILTER:-.}")
  fi
  echo "== $name"
  if [[ $smoke -eq 1 ]]; then
    timeout 60 "$binary" "${args[@]}" >/dev/null 2>"$outdir/$name.stderr" ||
      { cat "$outdir/$name.stderr" >&2; exit 1; }
  else
    "$binary" "${args[@]}"
  fi
done

if [[ $smoke -eq 1 ]]; then
  # The report must still read what the binaries wrote; the smoke timings themselves mean nothing.
  python3 scripts/bench_report.py "$outdir"/*.json >/dev/null
  echo "benchmark smoke run: ${#binaries[@]} binaries started and finished"
else
  echo
  python3 scripts/bench_report.py "$outdir"/*.json
fi
