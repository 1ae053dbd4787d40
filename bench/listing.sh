# folderEntries against `ls -l` of one folder, and the file-shortcut prescan against `find` over a
# tree of 100,000 files, in one run; the target for the prescan is at most 2x plain `find`.
# Repetitions interleave and the fastest of each counts, so that a busy machine (its load is
# printed) and the first, colder walk of the tree do not decide the ratio.
set -euo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$REVELA_BENCH_BIN/bench_listing" --benchmark_format=console --benchmark_repetitions=10 \
    --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true \
    --benchmark_out="$out" --benchmark_out_format=json
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
ratio() { python3 "$(dirname "$0")/fastest_ratio.py" "$out" "$@"; }
ratio folderEntries "ls -l" "ls -l" "none"
ratio prescanFolders "find -maxdepth 3" "find -maxdepth 3" "at most 2x"
ratio prescanFolders "find -maxdepth 3 -ls" "find -maxdepth 3 -ls" "none"
