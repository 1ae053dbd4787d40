#!/usr/bin/env bash
# The idle cost of the real program beside the overlay program, on a private X server with
# Openbox and tint2's panel holding the tray: the program with a menu of 500 rows, its status
# item in the tray and the overlay over the logo box; the overlay program with the same menu.
# Each is warmed up for 5 seconds, then its CPU time over 10 seconds (schedstat) and its resident
# memory are read, in three rounds. Targets: under 0.2 % of one core, at most 1.1x the overlay program, under
# 60 MB.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/.." && pwd)
bin="${REVELA_BENCH_BIN:?}"
source "$REPO/scripts/lib/private_x.sh"
source "$REPO/scripts/lib/bench_desktop.sh"

start_private_x
start_bench_home
start_session_bus
cleanup() {
    stop_process "${app:-}"
    stop_bench_desktop
    stop_private_x
}
trap cleanup EXIT
start_bench_desktop panel
"$bin/bench_program_menu" "$HOME/Documents" >"$HOME/titles"

# measure NAME COMMAND...: sets cpu (percent of one core) and rss (kB) of the command, idle.
measure() {
    start_with_overlay "$@"
    sleep 5
    local before after
    before=$(cpu_ns "$app")
    sleep 10
    after=$(cpu_ns "$app")
    rss=$(rss_kb "$app")
    stop_process "$app"
    app=
    # The next program finds no panel of this one's left.
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name '^Pomodeck Revela$' >/dev/null 2>&1 || break
        sleep 0.1
    done
    cpu=$(awk -v d=$((after - before)) 'BEGIN { printf "%.4f", d / 1e9 / 10 * 100 }')
}

# Three rounds, the two programs in turn, so that a change in the machine's load meets both;
# the medians are compared.
program_cpus=() program_rsss=() overlay_cpus=() overlay_rsss=()
for _ in 1 2 3; do
    measure program "$bin/pomodeck-revela"
    program_cpus+=("$cpu") program_rsss+=("$rss")
    measure overlay "$bin/pomodeck-revela-overlay-demo"
    overlay_cpus+=("$cpu") overlay_rsss+=("$rss")
done
median() { printf '%s\n' "$@" | sort -g | sed -n 2p; }
awk -v pc="$(median "${program_cpus[@]}")" -v pr="$(median "${program_rsss[@]}")" \
    -v oc="$(median "${overlay_cpus[@]}")" -v orss="$(median "${overlay_rsss[@]}")" \
    -v runs="${program_cpus[*]} / ${overlay_cpus[*]}" 'BEGIN {
    printf "program idle, 500 rows, tray and overlay: %.3f %% of one core over 10 s, %.1f MB resident\n", pc, pr / 1024
    printf "overlay program idle, same menu: %.3f %% of one core, %.1f MB resident\n", oc, orss / 1024
    ratio = oc > 0 ? pc / oc : 0
    printf "program / overlay program: %.2fx CPU, %.2fx memory (targets < 0.2 %%, <= 1.1x, < 60 MB); medians of 3 rounds, CPU %% %s\n", ratio, pr / orss, runs
}'
