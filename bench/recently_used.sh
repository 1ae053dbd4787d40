# The recently-used list reader against GLib's bare load of the same 2,000-bookmark file, in one
# run; the target is at most 1.3 times GLib's time. Repetitions of the two interleave and the
# fastest of each counts, so that a busy machine does not decide the ratio.
set -euo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$REVELA_BENCH_BIN/bench_recently_used" --benchmark_format=console --benchmark_repetitions=15 \
    --benchmark_enable_random_interleaving=true \
    --benchmark_display_aggregates_only=true \
    --benchmark_out="$out" --benchmark_out_format=json
python3 - "$out" <<'PY'
import json, sys
fastest = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        name = b["run_name"]
        fastest[name] = min(fastest.get(name, float("inf")), b["cpu_time"])
ours, glib = fastest["ourReader"], fastest["glibLoad"]
print(f"reader {ours:.1f} ms, GLib load {glib:.1f} ms: {ours / glib:.2f}x (target at most 1.3x)")
PY
