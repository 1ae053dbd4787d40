#!/usr/bin/env bash
# The idle cost of the Apple-menu overlay: the overlay program on a private X server, warmed
# up, then its CPU time over 10 seconds as a share of one core. Target: under 0.2 %. Measured
# on a bare server, and again while another client claims a million desktops (the heartbeat's
# cost does not grow with the number of desktops).
set -euo pipefail
demo="${REVELA_BENCH_BIN:?}/pomodeck-revela-overlay-demo"
source "$(dirname "$0")/../scripts/lib/private_x.sh"
start_private_x
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
    stop_private_x
}
trap cleanup EXIT

# The CPU time of all the process's threads in nanoseconds (schedstat), finer than clock ticks.
cpu_ns() { cat /proc/"$app"/task/*/schedstat | awk '{ sum += $1 } END { printf "%d", sum }'; }
measure() {
    "$demo" --seconds 30 >/dev/null &
    app=$!
    sleep 5
    local before after
    before=$(cpu_ns)
    sleep 10
    after=$(cpu_ns)
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    app=
    awk -v d=$((after - before)) -v what="$1" \
        'BEGIN { printf "overlay idle heartbeat, %s: %.3f %% of one core over 10 s (target < 0.2 %%)\n", what, d / 1e9 / 10 * 100 }'
}

measure "bare server"
xprop -root -f _NET_NUMBER_OF_DESKTOPS 32c -set _NET_NUMBER_OF_DESKTOPS 1000000
xprop -root -f _NET_CURRENT_DESKTOP 32c -set _NET_CURRENT_DESKTOP 0
measure "1,000,000 desktops claimed"
