# A user-folder submenu filling itself as it opens, and folderEntries alone, against `ls -l` of
# the same folder in one run; the target for the submenu is at most 1x. Repetitions interleave
# and the fastest of each counts, so that a busy machine does not decide the ratio.
set -euo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$REVELA_BENCH_BIN/bench_folder_submenu" --benchmark_format=console --benchmark_repetitions=10 \
    --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true \
    --benchmark_out="$out" --benchmark_out_format=json
python3 "$(dirname "$0")/fastest_ratio.py" "$out" folderSubmenu "ls -l" "ls -l" "at most 1x"
python3 "$(dirname "$0")/fastest_ratio.py" "$out" folderEntries "ls -l" "ls -l" "none"
