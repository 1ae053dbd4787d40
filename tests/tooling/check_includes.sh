#!/usr/bin/env bash
# The layering rules: subsystems and the portable layer include no Qt, X11, D-Bus or system
# implementation headers; the simulated system includes nothing of the Linux one.
set -u
src=${1:?usage: check_includes.sh SRC}
status=0
desktop='^\s*#\s*include\s*[<"](Q[A-Za-z]|qt|X11/|xcb/|xkbcommon/|dbus/|platform/sim/|platform/linux/)'
check() {
    local pattern=$1; shift
    local hits
    hits=$(grep -nE "$pattern" "$@" 2>/dev/null)
    if [ -n "$hits" ]; then
        echo "forbidden include:"
        echo "$hits"
        status=1
    fi
}
mapfile -t layered < <(find "$src/model" "$src/menu" "$src/shell" "$src/system" "$src/settings" \
    -path "$src/settings/views" -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print)
mapfile -t portable < <(find "$src/platform" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \))
mapfile -t simulated < <(find "$src/platform/sim" -type f \( -name '*.h' -o -name '*.cpp' \))
[ ${#layered[@]} -gt 0 ] && check "$desktop" "${layered[@]}"
[ ${#portable[@]} -gt 0 ] && check "$desktop" "${portable[@]}"
[ ${#simulated[@]} -gt 0 ] && check '^\s*#\s*include\s*[<"](Q[A-Za-z]|X11/|xcb/|xkbcommon/|dbus/|platform/linux/)' "${simulated[@]}"
[ $status -eq 0 ] && echo "include rules hold"
exit $status
