#!/usr/bin/env python3
"""Prints the hot-path table from Google Benchmark JSON files.

    scripts/bench_report.py build/release/bench-results/*.json

Each row compares a framework benchmark with its peer from the same binary and run, using the
medians of the repetitions. "time" rows give ours/peer (lower is better, goal is a maximum);
"throughput" rows give peer/ours, i.e. our throughput as a share of the peer's (goal is a
minimum); "per_item" rows compare the cost per item of a larger run with a smaller one (1.00x is
linear growth). Rows whose benchmarks are missing (peer not installed, filtered out) are skipped.
"""
import json
import sys

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
STANDARD_FIELDS = {"name", "run_name", "run_type", "family_index", "per_family_instance_index",
                   "repetitions", "repetition_index", "threads", "iterations", "real_time",
                   "cpu_time", "time_unit", "aggregate_name", "aggregate_unit", "error_occurred",
                   "error_message"}


def row(area, path, ours, peer, goal=None, kind="time", scale=1.0):
    return {"area": area, "path": path, "ours": ours, "peer": peer, "goal": goal, "kind": kind,
            "scale": scale}


def rows():
    out = []
    q = "SingleThreadEnqueueDequeue<{}>"
    out.append(row("queue", "enqueue+dequeue, 1 thread vs mutex+deque+one clock read under the lock",
                   q.format("TaskQueueAdapter"), q.format("LockStampedPlainQueue"), 1.1))
    out.append(row("queue", "enqueue+dequeue, 1 thread vs mutex+deque+one clock read before the lock",
                   q.format("TaskQueueAdapter"), q.format("StampedPlainQueue")))
    out.append(row("queue", "enqueue+dequeue, 1 thread vs plain mutex+deque",
                   q.format("TaskQueueAdapter"), q.format("PlainQueue")))
    out.append(row("queue", "enqueue+dequeue, 1 thread vs moodycamel",
                   q.format("TaskQueueAdapter"), q.format("MoodycamelAdapter")))
    f = "FourProducersOneConsumer<{}>/real_time"
    out.append(row("queue", "4 producers -> 1 waiting consumer vs mutex+deque",
                   f.format("TaskQueueAdapter"), f.format("PlainQueue")))
    out.append(row("queue", "4 producers -> 1 waiting consumer vs mutex+deque+clock read under the lock",
                   f.format("TaskQueueAdapter"), f.format("LockStampedPlainQueue")))
    out.append(row("queue", "4 producers -> 1 waiting consumer vs moodycamel",
                   f.format("TaskQueueAdapter"), f.format("MoodycamelAdapter")))

    for batch in (64, 4096):
        name = f"BM_Dispatcher_EnqueuePumpAll/batch:{batch}"
        out.append(row("dispatcher", f"enqueue+pumpAll, batches of {batch}, 1 thread vs asio post+run",
                       name, f"BM_Asio_PostRun/batch:{batch}", 1.5))
        out.append(row("dispatcher", f"enqueue+pumpAll, batches of {batch}, 1 thread vs moodycamel enqueue+run",
                       name, f"BM_Moodycamel_EnqueueRun/batch:{batch}"))
        out.append(row("dispatcher", f"enqueue+pumpAll, batches of {batch}, clock replaced by a counter, vs asio post+run",
                       f"BM_Dispatcher_EnqueuePumpAllWithoutClock/batch:{batch}",
                       f"BM_Asio_PostRun/batch:{batch}"))
    for n in (1, 2, 4, 6, 8):
        goal = n >= 2
        ours = f"BM_Dispatcher_Producers/producers:{n}/real_time"
        out.append(row("dispatcher", f"{n} producer(s) -> 1 pump vs asio (throughput share)",
                       ours, f"BM_Asio_Producers/producers:{n}/real_time", 1.0 if goal else None,
                       "throughput"))
        out.append(row("dispatcher", f"{n} producer(s) -> 1 pump vs moodycamel (throughput share)",
                       ours, f"BM_Moodycamel_Producers/producers:{n}/real_time", 0.3 if goal else None,
                       "throughput"))
        out.append(row("dispatcher", f"{n} producer(s) -> 1 pump vs moodycamel carrying task objects (throughput share)",
                       ours, f"BM_MoodycamelTaskObjects_Producers/producers:{n}/real_time", None,
                       "throughput"))
    for n in (2, 4, 6, 8):
        out.append(row("dispatcher", f"{n} producers -> 1 pump, clock replaced by a counter, vs asio (throughput share)",
                       f"BM_Dispatcher_ProducersWithoutClock/producers:{n}/real_time",
                       f"BM_Asio_Producers/producers:{n}/real_time", None, "throughput"))
    out.append(row("dispatcher", "enqueueBlock round trip vs post+promise",
                   "BM_Dispatcher_EnqueueBlockRoundTrip/real_time",
                   "BM_Asio_PostPromiseRoundTrip/real_time", 1.3))

    for n in (1, 2, 4, 8, 16):
        goal = 1.0 if 2 <= n <= 8 else None
        out.append(row("pool", f"1M empty tasks, {n} worker(s) vs TBB arena (throughput share)",
                       f"BM_TaskDispatcher_Throughput/{n}/real_time",
                       f"BM_TbbTaskArena_Throughput/{n}/real_time", goal, "throughput"))
        out.append(row("pool", f"1M empty tasks, {n} worker(s) vs asio thread_pool (throughput share)",
                       f"BM_TaskDispatcher_Throughput/{n}/real_time",
                       f"BM_AsioThreadPool_Throughput/{n}/real_time", None, "throughput"))
    for n in (2, 4, 8, 16):
        out.append(row("pool", f"1M empty tasks, {n} workers vs 1 worker (time; more never > 1.1x)",
                       f"BM_TaskDispatcher_Throughput/{n}/real_time",
                       "BM_TaskDispatcher_Throughput/1/real_time", 1.1 if n <= 8 else None))
    out.append(row("pool", "enqueue-to-start latency, idle 4 threads vs asio",
                   "BM_TaskDispatcher_Latency/4/iterations:2000/manual_time",
                   "BM_AsioThreadPool_Latency/4/iterations:2000/manual_time"))

    for threads in (1, 4):
        for size in (16, 64, 1024, 8192):
            suffix = f"{size}/real_time/threads:{threads}"
            out.append(row("secure", f"make+open {size} B, {threads} thread(s) vs direct EVP",
                           f"BM_SecureStringMakeOpen/{suffix}", f"BM_ReferenceEvpMakeOpen/{suffix}",
                           1.2))

    out.append(row("factory", "LoadManifests, 1000 manifests vs faster plain libxml2 loop",
                   "BM_LoadManifests", ["BM_PlainXmlReadFile", "BM_PlainXmlReadMemory"], 1.2))
    for arg, what in ((0, "one key"), (1, "strided keys")):
        out.append(row("factory", f"getService by id, {what} vs locked std::map",
                       f"BM_GetServiceById/{arg}", f"BM_PlainMapById/{arg}", 1.5))
        out.append(row("factory", f"getService by name, {what} vs locked std::map",
                       f"BM_GetServiceByName/{arg}", f"BM_PlainMapByName/{arg}", 1.5))

    out.append(row("reflection", "cached method, invoke with 2 args vs RTTR cached method",
                   "BM_ReflectedCallCached<BinaryMethod>", "BM_RttrCachedMethodInvoke", 1.5))
    out.append(row("reflection", "cached method, lean accessors vs RTTR cached method",
                   "BM_ReflectedCallCached<LeanBinaryMethod>", "BM_RttrCachedMethodInvoke", 1.5))
    out.append(row("reflection", "result block alone (make_shared TypedReturnValue<int>) vs RTTR cached",
                   "BM_MakeIntReturnValue", "BM_RttrCachedMethodInvoke"))
    out.append(row("reflection", "cached method, TypedArguments adapter vs RTTR cached method",
                   "BM_ReflectedCallCached<AdapterBinaryMethod>", "BM_RttrCachedMethodInvoke", 1.5))
    out.append(row("reflection", "result block alone (TypedReturnValue<int>::make) vs RTTR cached",
                   "BM_MakeIntReturnValueRecycled", "BM_RttrCachedMethodInvoke"))
    out.append(row("reflection", "reading two int arguments: at()+dynamic_cast vs TypedArguments",
                   "BM_ReadTwoIntsAtDynamicCast", "BM_ReadTwoIntsTypedArguments"))
    out.append(row("reflection", "getMethod+invoke vs RTTR invoke by name", "BM_ReflectedCall",
                   "BM_RttrInvokeByName", 1.3))
    out.append(row("reflection", "getMethod+invoke, TypedArguments adapter vs RTTR invoke by name",
                   "BM_ReflectedCallAdapter", "BM_RttrInvokeByName", 1.3))
    out.append(row("reflection", "getMethod+invoke, lean accessors vs RTTR invoke by name",
                   "BM_ReflectedCallLean", "BM_RttrInvokeByName", 1.3))
    out.append(row("reflection", "getMethod+invoke vs RTTR get_method+invoke", "BM_ReflectedCall",
                   "BM_RttrGetMethodThenInvoke"))
    out.append(row("builder", "getMethod+invoke vs hand-written", "BM_BuilderGetMethodInvoke",
                   "BM_HandWrittenGetMethodInvoke", 1.05))
    out.append(row("builder", "cached invoke vs hand-written", "BM_BuilderCachedInvoke",
                   "BM_HandWrittenCachedInvoke", 1.05))
    out.append(row("builder", "making a reflector vs hand-written", "BM_BuilderMakeReflector",
                   "BM_HandWrittenMakeReflector"))
    out.append(row("builder", "cached invoke vs RTTR cached invoke", "BM_BuilderCachedInvoke",
                   "BM_RttrCachedInvoke", 1.5))
    out.append(row("builder", "hand-written cached invoke vs RTTR cached invoke",
                   "BM_HandWrittenCachedInvoke", "BM_RttrCachedInvoke", 1.5))
    out.append(row("builder", "hand-written with TypedArguments, cached invoke vs RTTR cached invoke",
                   "BM_HandWrittenAdapterCachedInvoke", "BM_RttrCachedInvoke", 1.5))
    # Calls by name: the goal's peer is RTTR's invoke by name (reflection_bench, same run);
    # RTTR's get_method+invoke (a lookup without overload resolution by argument) beside it.
    for ours, what in (("BM_BuilderGetMethodInvoke", "builder-made"),
                       ("BM_HandWrittenGetMethodInvoke", "hand-written"),
                       ("BM_HandWrittenAdapterGetMethodInvoke", "hand-written with TypedArguments")):
        out.append(row("builder", f"{what} getMethod+invoke vs RTTR invoke by name", ours,
                       "BM_RttrInvokeByName", 1.3))
        out.append(row("builder", f"{what} getMethod+invoke vs RTTR get_method+invoke", ours,
                       "BM_RttrGetMethodInvoke"))
    for n in (10, 100):
        out.append(row("reflection", f"getMethod+invoke, last of {n} overloads vs only one",
                       f"BM_ReflectedCallOverloads/overloads:{n}",
                       "BM_ReflectedCallOverloads/overloads:1"))
    for n in (100, 1000, 10000):
        out.append(row("factory", f"LoadManifests, {n} manifests vs 10 (time per manifest)",
                       f"BM_LoadManifestsScaling/manifests:{n}",
                       "BM_LoadManifestsScaling/manifests:10", None, "per_item", n / 10))

    out.append(row("interpreter", "execute three steps (request prebuilt) vs direct reflected calls",
                   "BM_InterpreterExecuteOnly/freshReflector:0",
                   "BM_DirectReflectedCalls/freshReflector:0"))
    out.append(row("interpreter", "execute three steps (request prebuilt) vs RTTR invoke by name (one call)",
                   "BM_InterpreterExecuteOnly/freshReflector:0", "BM_RttrOneStepByName"))
    out.append(row("interpreter", "execute incl. building the request vs direct",
                   "BM_InterpreterExecute/freshReflector:0",
                   "BM_DirectReflectedCalls/freshReflector:0"))
    out.append(row("interpreter", "execute (request prebuilt), reflector made per lookup",
                   "BM_InterpreterExecuteOnly/freshReflector:1",
                   "BM_DirectReflectedCalls/freshReflector:1", 1.5))
    for props, label in ((0, "service without properties"), (1, "service with properties")):
        out.append(row("interpreter", f"execute one step (request prebuilt, {label}) vs direct",
                       f"BM_InterpreterOneStep/properties:{props}",
                       f"BM_DirectOneStep/properties:{props}", 1.2))
        out.append(row("interpreter", f"execute one step (request prebuilt, {label}) vs RTTR by name",
                       f"BM_InterpreterOneStep/properties:{props}", "BM_RttrOneStepByName", 1.6))
        out.append(row("interpreter", f"copy of a prebuilt one-step request + execute ({label}) vs direct",
                       f"BM_InterpreterOneStepCopies/properties:{props}",
                       f"BM_DirectOneStep/properties:{props}"))
    out.append(row("bus", "method round trip via plexa-busd vs a minimal sd-bus service",
                   "BM_BusRoundTrip_Bridge/real_time", "BM_BusRoundTrip_SdBusPeer/real_time", 1.3))
    out.append(row("bus", "server CPU per call, plexa-busd vs a minimal sd-bus service",
                   "BM_BusRoundTrip_Bridge/real_time#server_cpu",
                   "BM_BusRoundTrip_SdBusPeer/real_time#server_cpu", 1.3))
    out.append(row("bus", "server CPU per call, plexa-busd vs the baseline build's (PLEXA_BUSD_BASELINE)",
                   "BM_BusRoundTrip_Bridge/real_time#server_cpu",
                   "BM_BusRoundTrip_Baseline/real_time#server_cpu"))
    return out


def load(paths):
    """Returns {run_name: median time in ns} over every file."""
    medians = {}
    for path in paths:
        with open(path) as handle:
            text = handle.read()
        # A binary none of whose benchmarks matched BENCH_FILTER writes an empty file.
        if not text.strip():
            continue
        data = json.loads(text)
        for b in data.get("benchmarks", []):
            name = b.get("run_name", b["name"])
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            if b.get("error_occurred"):
                continue
            time_ns = b["real_time"] * UNIT_NS[b.get("time_unit", "ns")]
            # Without repetitions there is only the one run: take it.
            if b.get("run_type") == "aggregate" or name not in medians:
                medians[name] = time_ns
                for counter, value in counter_values(b).items():
                    medians[f"{name}#{counter}"] = value
    return medians


# Counters that hold seconds (the bus benchmark's CPU time per call); read as nanoseconds, as times are.
SECONDS_COUNTERS = {"server_cpu", "server_user"}


def counter_values(benchmark):
    """The user counters of one benchmark entry, e.g. {"server_cpu": 41200.0} (ns per call)."""
    return {k: v * 1e9 if k in SECONDS_COUNTERS else v for k, v in benchmark.items()
            if k not in STANDARD_FIELDS and isinstance(v, (int, float)) and not isinstance(v, bool)}


def fmt_time(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    medians = load(argv[1:])
    lines = []
    header = ("area", "hot path", "ours", "peer", "ratio", "goal", "")
    for r in rows():
        peers = r["peer"] if isinstance(r["peer"], list) else [r["peer"]]
        # A figure of 0 (a CPU counter of a run too short to see) gives no ratio.
        peer_times = [medians[p] for p in peers if medians.get(p, 0) > 0]
        if medians.get(r["ours"], 0) <= 0 or not peer_times:
            continue
        ours, peer = medians[r["ours"]], min(peer_times)
        if r["kind"] in ("time", "per_item"):
            # per_item: ours did `scale` times the work of peer; compare the cost per item.
            ratio = ours / peer / r["scale"]
            goal = f"<= {r['goal']}x" if r["goal"] else "-"
            met = r["goal"] is None or ratio <= r["goal"]
        else:
            ratio = peer / ours
            goal = f">= {r['goal']}x" if r["goal"] else "-"
            met = r["goal"] is None or ratio >= r["goal"]
        verdict = "" if r["goal"] is None else ("met" if met else "MISSED")
        lines.append((r["area"], r["path"], fmt_time(ours), fmt_time(peer), f"{ratio:.2f}x", goal,
                      verdict))
    memory = counters(argv[1:], ("BM_QueuedFunctionTaskBytes", "BM_IdleFrameworkResidentSize"))
    if not lines and not memory:
        print("no benchmark results matched", file=sys.stderr)
        return 1
    if lines:
        print_table(header, lines)
    if memory:
        print()
        print_table(("memory", "counter", "value"),
                    [(name.split("/")[0], key, f"{value:.1f}") for name, values in memory.items()
                     for key, value in sorted(values.items())])
    clock = medians.get("BM_SteadyClockNow")
    if clock is not None:
        print(f"\none steady-clock read (stamps every queued task): {fmt_time(clock)}")
    return 0


def counters(paths, prefixes):
    """Returns {run_name: {counter: value}} for the benchmarks whose name starts with a prefix."""
    found = {}
    for path in paths:
        with open(path) as handle:
            text = handle.read()
        # A binary none of whose benchmarks matched BENCH_FILTER writes an empty file.
        if not text.strip():
            continue
        data = json.loads(text)
        for b in data.get("benchmarks", []):
            name = b.get("run_name", b["name"])
            if not name.startswith(prefixes) or b.get("run_type") == "aggregate":
                continue
            found.setdefault(name, {}).update(
                counter_values(b))
    return found


def print_table(header, lines):
    widths = [max(len(str(x[i])) for x in list(lines) + [header]) for i in range(len(header))]
    print("| " + " | ".join(h.ljust(w) for h, w in zip(header, widths)) + " |")
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for line in lines:
        print("| " + " | ".join(str(c).ljust(w) for c, w in zip(line, widths)) + " |")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
