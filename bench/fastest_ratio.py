"""Prints the fastest repetition of two Google Benchmark runs and their ratio.

Usage: fastest_ratio.py RESULTS.json OURS THEIRS LABEL TARGET [real_time|cpu_time]
"""
import json
import sys

results, ours, theirs, label, target = sys.argv[1:6]
clock = sys.argv[6] if len(sys.argv) > 6 else "real_time"
fastest = {}
for run in json.load(open(results))["benchmarks"]:
    if run.get("run_type") == "iteration":
        name = run["run_name"]
        fastest[name] = min(fastest.get(name, float("inf")), run[clock])
a, b = fastest[ours], fastest[theirs]
print(f"{ours} {a:.2f} ms, {label} {b:.2f} ms: {a / b:.2f}x (target {target})")
