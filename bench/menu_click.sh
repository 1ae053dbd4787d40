#!/usr/bin/env bash
# A press on the logo box until the menu is mapped, as an X client sees it (bench_menu_click,
# XTest): the real program on Openbox with tint2's panel as the menu bar, beside Openbox's own
# root menu of the same titles on a server of its own, for menus of 500 and 5,000 rows (median
# of 15 presses after 2 unmeasured ones), and the first press after start-up (median of 5
# starts, 500 rows). Targets: at most 1.0x Openbox for both sizes, and the first opening under
# 16 ms (one frame at 60 Hz).
set -euo pipefail
REPO=$(cd "$(dirname "$0")/.." && pwd)
bin="${REVELA_BENCH_BIN:?}"
source "$REPO/scripts/lib/private_x.sh"
source "$REPO/scripts/lib/bench_desktop.sh"
work=$(mktemp -d)
cleanup() {
    stop_process "${app:-}"
    stop_bench_desktop
    [ -n "${private_x_server:-}" ] && stop_private_x
    rm -rf "$work"
}
trap cleanup EXIT

median_of() { sed -n 's/^median \([0-9.]*\) ms.*/\1/p' "$1"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
finish_server() {
    stop_process "${app:-}"
    app=
    stop_bench_desktop
    stop_private_x
    private_x_server=
}

# ours ROWS COLD-FILE [WARM-FILE]: one start of the program with a menu of ROWS rows; the first
# press after start-up goes to COLD-FILE, then with WARM-FILE 15 more after 2 unmeasured ones.
ours() {
    start_private_x
    start_bench_home
    start_session_bus
    start_bench_desktop panel
    "$bin/bench_program_menu" "$HOME/Documents" "$1" >"$work/titles-$1"
    start_with_overlay program "$bin/pomodeck-revela"
    sleep 2
    local box
    box=$(xdotool search --onlyvisible --name '^Pomodeck Revela$' | head -n1)
    eval "$(xdotool getwindowgeometry --shell "$box")"
    local x=$((X + WIDTH / 2)) y=$((Y + HEIGHT / 2))
    "$bin/bench_menu_click" $x $y 1 1 0 >"$2" || {
        cat "$2" "$HOME/program.log" >&2
        exit 1
    }
    if [ -n "${3:-}" ]; then
        "$bin/bench_menu_click" $x $y 1 15 2 >"$3" || {
            cat "$3" "$HOME/program.log" >&2
            exit 1
        }
    fi
    finish_server
}

# peer ROWS COLD-FILE WARM-FILE: Openbox's root menu of the same titles, a right press on the
# bare desktop; the first press after Openbox started, then 15 after 2 unmeasured ones.
peer() {
    start_private_x
    start_bench_home
    mkdir -p "$XDG_CONFIG_HOME/openbox"
    python3 - "$work/titles-$1" >"$XDG_CONFIG_HOME/openbox/menu.xml" <<'PY'
import sys
from xml.sax.saxutils import quoteattr
titles = [line.rstrip("\n") for line in open(sys.argv[1], encoding="utf-8")]
print('<?xml version="1.0" encoding="UTF-8"?>')
print('<openbox_menu xmlns="http://openbox.org/3.4/menu">')
print('<menu id="root-menu" label="Openbox 3">')
for title in titles:
    print(f'<item label={quoteattr(title)}><action name="Execute"><command>true</command></action></item>')
print('</menu>')
print('</openbox_menu>')
PY
    start_bench_desktop
    sleep 1
    "$bin/bench_menu_click" 640 400 3 1 0 >"$2" || {
        cat "$2" "$HOME/openbox.log" >&2
        exit 1
    }
    "$bin/bench_menu_click" 640 400 3 15 2 >"$3" || {
        cat "$3" "$HOME/openbox.log" >&2
        exit 1
    }
    finish_server
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
for rows in 500 5000; do
    ours "$rows" "$work/ours-cold-$rows" "$work/ours-$rows"
    peer "$rows" "$work/peer-cold-$rows" "$work/peer-$rows"
    awk -v ours="$(median_of "$work/ours-$rows")" -v peer="$(median_of "$work/peer-$rows")" \
        -v rows="$rows" 'BEGIN {
        printf "press to mapped menu, %d rows: %.2f ms, Openbox root menu %.2f ms, %.2fx (target <= 1.0x)\n", rows, ours, peer, ours / peer
    }'
done
# More first openings of the 500-row menu, each after a start of its own.
for run in 2 3 4 5; do
    ours 500 "$work/ours-cold-500-$run"
done
cold=$(for file in "$work"/ours-cold-500*; do median_of "$file"; done | median)
awk -v ours="$cold" -v peer="$(median_of "$work/peer-cold-500")" 'BEGIN {
    printf "first press after start-up, 500 rows: %.2f ms (median of 5 starts), Openbox root menu %.2f ms (target < 16 ms)\n", ours, peer
}'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
