#!/usr/bin/env bash
# The layering rules: subsystems and the portable layer (every folder of src/platform but sim/ and
# linux/) include no Qt, X11, D-Bus, GLib, GIO, AT-SPI or system implementation headers; the
# simulated system includes nothing of the Linux one, nor of the desktop libraries; the menu model
# includes nothing of the menu building, which builds on it.
set -u
src=${1:?usage: check_includes.sh SRC}
status=0
libraries='Q[A-Za-z]|qt|X11/|xcb/|xkbcommon/|dbus/|glib|gio/|gobject/|atspi/'
desktop="^\\s*#\\s*include\\s*[<\"](${libraries}|platform/sim/|platform/linux/)"
simulated_rule="^\\s*#\\s*include\\s*[<\"](${libraries}|platform/linux/)"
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
sources() { find "$@" -type f \( -name '*.h' -o -name '*.cpp' \) -print; }
mapfile -t layered < <(find "$src/model" "$src/menu" "$src/shell" "$src/system" "$src/settings" \
    -path "$src/settings/views" -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print)
mapfile -t portable < <(find "$src/platform" \( -path "$src/platform/sim" -o \
    -path "$src/platform/linux" \) -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print)
mapfile -t simulated < <(sources "$src/platform/sim")
[ ${#layered[@]} -gt 0 ] && check "$desktop" "${layered[@]}"
[ ${#portable[@]} -gt 0 ] && check "$desktop" "${portable[@]}"
[ ${#simulated[@]} -gt 0 ] && check "$simulated_rule" "${simulated[@]}"
mapfile -t model < <(sources "$src/model")
[ ${#model[@]} -gt 0 ] && check '^\s*#\s*include\s*[<"]menu/' "${model[@]}"
[ $status -eq 0 ] && echo "include rules hold"
exit $status
