#!/usr/bin/env python3
"""Runs two builds' benchmark binaries side by side and prints the hot-path table for both.

    scripts/bench_ab.py --before OLD/bin --after NEW/bin [--rounds 3] [--repetitions 3]
                        [--filter REGEX] [--cpus 3-14] [--out DIR] [binary ...]

Each round runs every named binary (default: every `*_bench` both directories have) once from
each build, the two in alternating order from round to round, each with `--repetitions`
randomly interleaved repetitions, pinned with `taskset -c CPUS`. Every repetition is one
sample; a benchmark's figure is the median of all its samples of that build, so a row's ratio
compares medians of the same build's runs, and the two builds meet the same load. The rows and
goals are those of scripts/bench_report.py; `--out` keeps the JSON files (one per run).

    scripts/bench_ab.py --report DIR     prints the table again from a kept --out folder
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_report  # noqa: E402

VARIANTS = ("before", "after")


def benchmark_binaries(before, after, names):
    if names:
        return names
    found = [sorted(f for f in os.listdir(d) if f.endswith("_bench")) for d in (before, after)]
    return [n for n in found[0] if n in found[1]]


def run_rounds(args, binaries, out):
    for round_index in range(args.rounds):
        order = VARIANTS if round_index % 2 == 0 else tuple(reversed(VARIANTS))
        for name in binaries:
            for variant in order:
                binary = os.path.join(getattr(args, variant), name)
                target = os.path.join(out, f"{variant}.{name}.{round_index}.json")
                command = ["taskset", "-c", args.cpus, binary,
                           f"--benchmark_repetitions={args.repetitions}",
                           "--benchmark_enable_random_interleaving=true",
                           f"--benchmark_filter={args.filter}",
                           f"--benchmark_out={target}", "--benchmark_out_format=json"]
                print(f"round {round_index + 1}/{args.rounds}: {variant} {name}", file=sys.stderr)
                done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                      text=True)
                if done.returncode != 0:
                    sys.stderr.write(done.stderr)
                    raise SystemExit(f"{binary} failed with exit status {done.returncode}")


def samples(out, variant):
    """Returns {run_name: [time in ns of every repetition]} of one build's runs."""
    found = {}
    for entry in sorted(os.listdir(out)):
        if not entry.startswith(variant + ".") or not entry.endswith(".json"):
            continue
        with open(os.path.join(out, entry)) as handle:
            text = handle.read()
        if not text.strip():
            continue
        try:
            data = json.loads(text)
        except json.JSONDecodeError:
            # A run still writing its file (a report made while the rounds go on).
            print(f"skipped {entry}: not complete", file=sys.stderr)
            continue
        for b in data.get("benchmarks", []):
            if b.get("run_type") == "aggregate" or b.get("error_occurred"):
                continue
            name = b.get("run_name", b["name"])
            ns = b["real_time"] * bench_report.UNIT_NS[b.get("time_unit", "ns")]
            found.setdefault(name, []).append(ns)
            for counter, value in bench_report.counter_values(b).items():
                found.setdefault(f"{name}#{counter}", []).append(value)
    return found


def ratio_of(r, medians):
    peers = r["peer"] if isinstance(r["peer"], list) else [r["peer"]]
    # A figure of 0 (a CPU counter of a run too short to see) gives no ratio.
    peer_times = [medians[p] for p in peers if medians.get(p, 0) > 0]
    if medians.get(r["ours"], 0) <= 0 or not peer_times:
        return None
    ours, peer = medians[r["ours"]], min(peer_times)
    if r["kind"] in ("time", "per_item"):
        return ours, peer, ours / peer / r["scale"]
    return ours, peer, peer / ours


def verdict(r, ratio):
    if r["goal"] is None or ratio is None:
        return ""
    met = ratio <= r["goal"] if r["kind"] in ("time", "per_item") else ratio >= r["goal"]
    return "met" if met else "MISSED"


def report(out):
    medians = {}
    counts = {}
    for variant in VARIANTS:
        found = samples(out, variant)
        medians[variant] = {name: statistics.median(v) for name, v in found.items()}
        counts[variant] = min((len(v) for v in found.values()), default=0)
    header = ("area", "hot path", "before: ours / peer", "ratio", "after: ours / peer", "ratio",
              "goal", "")
    lines = []
    for r in bench_report.rows():
        figures = {v: ratio_of(r, medians[v]) for v in VARIANTS}
        if figures["after"] is None and figures["before"] is None:
            continue
        cells = []
        for v in VARIANTS:
            if figures[v] is None:
                cells += ["-", "-"]
            else:
                ours, peer, ratio = figures[v]
                cells += [f"{bench_report.fmt_time(ours)} / {bench_report.fmt_time(peer)}",
                          f"{ratio:.2f}x"]
        goal = "-" if r["goal"] is None else (
            f"<= {r['goal']}x" if r["kind"] in ("time", "per_item") else f">= {r['goal']}x")
        after = figures["after"][2] if figures["after"] else None
        lines.append((r["area"], r["path"], *cells, goal, verdict(r, after)))
    if not lines:
        print("no benchmark results matched", file=sys.stderr)
        return 1
    bench_report.print_table(header, lines)
    print(f"\nat least {counts['before']} / {counts['after']} samples per benchmark "
          "(before / after)")
    return 0


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--before")
    parser.add_argument("--after")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--filter", default=".")
    parser.add_argument("--cpus", default="3-14")
    parser.add_argument("--out")
    parser.add_argument("--report", metavar="DIR")
    parser.add_argument("binaries", nargs="*")
    args = parser.parse_args(argv[1:])
    if args.report:
        return report(args.report)
    if not args.before or not args.after:
        parser.error("--before and --after are needed unless --report is given")
    binaries = benchmark_binaries(args.before, args.after, args.binaries)
    out = args.out or tempfile.mkdtemp(prefix="bench-ab-")
    os.makedirs(out, exist_ok=True)
    run_rounds(args, binaries, out)
    print(f"results in {out}", file=sys.stderr)
    return report(out)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
