# The running applications of 200 windows of 20 processes on Xvnc, against `wmctrl -lp` on them in
# the same run; the target is to be faster than wmctrl.
set -euo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$REVELA_BENCH_BIN/bench_running_applications" --benchmark_format=console \
    --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_display_aggregates_only=true \
    --benchmark_out="$out" --benchmark_out_format=json
python3 - "$out" <<'PY'
import json, sys
fastest = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        name = b["run_name"]
        fastest[name] = min(fastest.get(name, float("inf")), b["real_time"])
ours, wmctrl = fastest["runningApplicationEntries"], fastest["wmctrl"]
print(f"running applications {ours:.2f} ms, wmctrl -lp {wmctrl:.2f} ms: "
      f"{ours / wmctrl:.2f}x (target below 1x)")
PY
