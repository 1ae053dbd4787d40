#!/usr/bin/env bash
# The idle cost of the Apple-menu overlay: the overlay program on a private X server, warmed
# up, then its CPU time over 10 seconds as a share of one core. Target: under 0.2 %.
set -euo pipefail
demo="${REVELA_BENCH_BIN:?}/pomodeck-revela-overlay-demo"
source "$(dirname "$0")/../scripts/lib/private_x.sh"
start_private_x
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
    stop_private_x
}
trap cleanup EXIT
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
