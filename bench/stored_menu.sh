#!/usr/bin/env bash
# The stored menu of 10,000 items: our encoding and decoding beside Python's plistlib loading and
# dumping the same binary bytes, in the same run.
set -euo pipefail
program="$REVELA_BENCH_BIN/bench_stored_menu"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$program" --write-menu="$work/menu.bplist"
"$program" --benchmark_repetitions=5 --benchmark_display_aggregates_only=true --benchmark_out="$work/ours.json" --benchmark_out_format=json

python3 - "$work/menu.bplist" "$work/ours.json" <<'PY'
import json, plistlib, sys, time

data = open(sys.argv[1], "rb").read()
# The best repetition of each, as for plistlib below.
ours = {}
for b in json.load(open(sys.argv[2]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        name = b.get("run_name", b["name"])
        ours[name] = min(ours.get(name, float("inf")), b["real_time"])

def best(fn, rounds=7):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        fn()
        times.append((time.perf_counter() - start) * 1000)
    return min(times)

value = plistlib.loads(data)
load = best(lambda: plistlib.loads(data))
dump = best(lambda: plistlib.dumps(value, fmt=plistlib.FMT_BINARY))
decode = ours["BM_DecodeFromBytes"]
encode = ours["BM_EncodeToBytes"]
print(f"menu bytes: {len(data)}")
print(f"plistlib load {load:.1f} ms; our decode incl. the item tree {decode:.1f} ms: "
      f"{load / decode:.1f}x (target at least 3x)")
print(f"plistlib dump {dump:.1f} ms; our encode from the item tree {encode:.1f} ms: "
      f"{dump / encode:.1f}x")
PY
