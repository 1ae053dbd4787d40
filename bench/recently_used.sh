# The recently-used list reader against GLib's bare load of the same 2,000-bookmark file, in one
# run; the target is at most 1.3 times GLib's time. Repetitions of the two interleave and the
# fastest of each counts, so that a busy machine does not decide the ratio.
set -euo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$REVELA_BENCH_BIN/bench_recently_used" --benchmark_format=console --benchmark_repetitions=15 \
    --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true \
    --benchmark_out="$out" --benchmark_out_format=json
python3 "$(dirname "$0")/fastest_ratio.py" "$out" ourReader glibLoad "GLib load" \
    "at most 1.3x" cpu_time
