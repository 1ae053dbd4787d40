# Our property-list reader and writer on a 10,000-item stored menu, beside Python's plistlib on
# the same binary bytes.
set -euo pipefail
sample=$(mktemp)
trap 'rm -f "$sample"' EXIT
"$REVELA_BENCH_BIN/bench_property_list" --benchmark_format=console
"$REVELA_BENCH_BIN/bench_property_list" --write-sample "$sample"
python3 - "$sample" <<'PY'
import plistlib, sys, timeit
data = open(sys.argv[1], "rb").read()
value = plistlib.loads(data)
load = min(timeit.repeat(lambda: plistlib.loads(data), number=1, repeat=5))
dump = min(timeit.repeat(lambda: plistlib.dumps(value, fmt=plistlib.FMT_BINARY), number=1, repeat=5))
print(f"plistlib load {load * 1000:.1f} ms, dump {dump * 1000:.1f} ms ({len(data)} bytes)")
PY
