#!/usr/bin/env bash
# A press on the logo box until the menu of 500 rows is mapped, as an X client sees it
# (bench_menu_click, XTest), median of 15: the real program on Openbox with tint2's panel as
# the menu bar, beside Openbox's own root menu of the same 500 titles on a server of its own.
# Target: at most 1.0x Openbox, and under 16 ms (one frame at 60 Hz).
set -euo pipefail
REPO=$(cd "$(dirname "$0")/.." && pwd)
bin="${REVELA_BENCH_BIN:?}"
source "$REPO/scripts/lib/private_x.sh"
source "$REPO/scripts/lib/bench_desktop.sh"
titles=$(mktemp)
cleanup() {
    stop_process "${app:-}"
    stop_bench_desktop
    [ -n "${private_x_server:-}" ] && stop_private_x
    rm -f "$titles"
}
trap cleanup EXIT

median_of() { sed -n 's/^median \([0-9.]*\) ms.*/\1/p' "$1"; }

# The program: the press lands in the middle of the overlay's logo box.
start_private_x
start_bench_home
start_session_bus
start_bench_desktop panel
"$bin/bench_program_menu" "$HOME/Documents" >"$titles"
start_with_overlay program "$bin/pomodeck-revela"
sleep 2
box=$(xdotool search --onlyvisible --name '^Pomodeck Revela$' | head -n1)
eval "$(xdotool getwindowgeometry --shell "$box")"
"$bin/bench_menu_click" $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) 1 15 >"$HOME/ours" || {
    cat "$HOME/ours" "$HOME/program.log" >&2
    exit 1
}
ours=$(median_of "$HOME/ours")
stop_process "$app"
app=
stop_bench_desktop
stop_private_x
private_x_server=

# The peer: Openbox's root menu, a right press on the bare desktop.
start_private_x
start_bench_home
mkdir -p "$XDG_CONFIG_HOME/openbox"
python3 - "$titles" >"$XDG_CONFIG_HOME/openbox/menu.xml" <<'PY'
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
"$bin/bench_menu_click" 640 400 3 15 >"$HOME/peer" || {
    cat "$HOME/peer" "$HOME/openbox.log" >&2
    exit 1
}
peer=$(median_of "$HOME/peer")
awk -v ours="$ours" -v peer="$peer" -v rows="$(wc -l <"$titles")" 'BEGIN {
    printf "press to mapped menu, %d rows: %.2f ms, Openbox root menu %.2f ms, %.2fx (targets <= 1.0x, < 16 ms)\n", rows, ours, peer, ours / peer
}'
