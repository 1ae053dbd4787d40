# The running applications of 200 windows of 20 processes on Xvnc, against `wmctrl -lp` on them in
# the same run; the target is to be faster than wmctrl.
set -euo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$REVELA_BENCH_BIN/bench_running_applications" --benchmark_format=console \
    --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_display_aggregates_only=true \
    --benchmark_out="$out" --benchmark_out_format=json
python3 "$(dirname "$0")/fastest_ratio.py" "$out" runningApplicationEntries wmctrl \
    "wmctrl -lp" "below 1x"
