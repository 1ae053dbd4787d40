#!/usr/bin/env bash
# The idle cost of the Apple-menu overlay: the overlay program on a private X server, warmed
# up, then its CPU time over 10 seconds as a share of one core. Target: under 0.2 %.
set -euo pipefail
demo="${REVELA_BENCH_BIN:?}/pomodeck-revela-overlay-demo"
tmp=$(mktemp -d)
exec 3>"$tmp/display"
Xvnc -displayfd 3 -rfbport -1 -nolisten tcp -SecurityTypes None -geometry 1280x800 -depth 24 \
    -quiet 2>/dev/null &
server=$!
exec 3>&-
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
    kill "$server" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$tmp/display")"
"$demo" --seconds 30 >/dev/null &
app=$!
sleep 5
# The CPU time of all the process's threads in nanoseconds (schedstat), finer than clock ticks.
cpu_ns() { cat /proc/"$app"/task/*/schedstat | awk '{ sum += $1 } END { printf "%d", sum }'; }
before=$(cpu_ns)
sleep 10
after=$(cpu_ns)
awk -v d=$((after - before)) \
    'BEGIN { printf "overlay idle heartbeat: %.3f %% of one core over 10 s (target < 0.2 %%)\n", d / 1e9 / 10 * 100 }'
