#!/usr/bin/env python3
# bench/rows.py BINARY FILTER CASE FLOOR ratio|inverse|counter CORE [RUNS]
# Runs a row's case and floor three times, three repetitions each, pinned to one core;
# prints each run's nine ratios (repetition i of the case over repetition i of the floor).
import json, subprocess, sys, os, statistics
binary, flt, case, floor, kind, core, runs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6], int(sys.argv[7]) if len(sys.argv) > 7 else 3
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
allr = []
for r in range(runs):
    load = open('/proc/loadavg').read().split()[0]
    out = subprocess.run(["taskset", "-c", core, binary, "--benchmark_filter=" + flt,
                          "--benchmark_repetitions=3", "--benchmark_format=json"],
                         capture_output=True, text=True, env=env, cwd="/tmp").stdout
    data = json.loads(out)
    reps = {}
    counters = {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
        reps.setdefault(b["run_name"], []).append(b["cpu_time"] * scale if kind != "counter" else b)
    def series(name):
        for k, v in reps.items():
            if k == name or k.startswith(name + "/"):
                return v
        raise SystemExit("no " + name + " in " + str(list(reps)))
    c = series(case)
    if kind == "ratio":
        f = series(floor)
        ratios = [a / b for a, b in zip(c, f)]
        print(f"run {r+1} load {load}: case {[float(f'{x:.4g}') for x in c]} floor {[float(f'{x:.4g}') for x in f]} ratios {[round(x,3) for x in ratios]}", flush=True)
    elif kind == "inverse":
        f = series(floor)
        ratios = [b / a for a, b in zip(c, f)]
        print(f"run {r+1} load {load}: case {[float(f'{x:.4g}') for x in c]} floor {[float(f'{x:.4g}') for x in f]} floor/case {[round(x,3) for x in ratios]}", flush=True)
    else:  # counter: floor names the counter
        ratios = [b[floor] for b in c]
        print(f"run {r+1} load {load}: {floor} {[round(x,3) for x in ratios]}", flush=True)
    allr += ratios
print(f"nine: median {statistics.median(allr):.3f} range {min(allr):.3f}-{max(allr):.3f}")
