#!/usr/bin/env bash
# The menu store's commit and its steps at 1,000 to 100,000 items, five repetitions each, and the
# cost an item of the encoding and the whole commit at each size beside the cost at 1,000 (target:
# within 1.5x at 20,000; medians of the five, as the figures swing run to run).
set -euo pipefail
program="$REVELA_BENCH_BIN/bench_menu_store"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$program" --benchmark_repetitions=5 --benchmark_display_aggregates_only=true \
    --benchmark_out="$work/store.json" --benchmark_out_format=json

python3 - "$work/store.json" <<'PY'
import json, sys

medians = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        name, size = b["run_name"].split("/")[:2]
        medians[(name, int(size))] = b["per_item"] * 1e6
sizes = sorted({size for _, size in medians})
for name in ("BM_EncodeMenu", "BM_CommitItems"):
    base = medians.get((name, 1000))
    cells = []
    for size in sizes:
        cost = medians.get((name, size))
        if cost is None or base is None:
            continue
        cells.append(f"{size:,}: {cost:.2f} us ({cost / base:.2f}x)")
    print(f"{name} per item, median of 5: " + "; ".join(cells))
    if base and (name, 20000) in medians:
        ratio = medians[(name, 20000)] / base
        verdict = "met" if ratio <= 1.5 else "NOT met"
        print(f"  20,000 against 1,000: {ratio:.2f}x (target at most 1.5x: {verdict})")
PY
