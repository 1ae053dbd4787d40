#!/usr/bin/env bash
# The live menu's rebuild and pop-up on the Linux system, on a private X server so that the time
# to the mapped menu is real: bench_menu_rebuild under Xvnc.
set -euo pipefail
program="${REVELA_BENCH_BIN:?}/bench_menu_rebuild"
tmp=$(mktemp -d)
exec 3>"$tmp/display"
Xvnc -displayfd 3 -rfbport -1 -nolisten tcp -SecurityTypes None -geometry 1280x800 -depth 24 \
    -quiet 2>/dev/null &
server=$!
exec 3>&-
cleanup() {
    kill "$server" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$tmp/display")"
QT_QPA_PLATFORM=xcb "$program"
