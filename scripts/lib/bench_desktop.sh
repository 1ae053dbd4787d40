# A desktop for benchmarks of the real program, on the private X server of private_x.sh: a
# throwaway home folder, a private session bus, Openbox and (optionally) tint2 as the top panel
# with its tray, as the x11 tests run them. stop_bench_desktop ends what start_bench_desktop
# started, in reverse order.
# shellcheck shell=bash

# start_bench_home: a throwaway home; the programs started afterwards keep out of the real one.
start_bench_home() {
    bench_home=$(mktemp -d)
    export HOME="$bench_home"
    export XDG_CONFIG_HOME="$bench_home/.config" XDG_CACHE_HOME="$bench_home/.cache"
    export XDG_DATA_HOME="$bench_home/.local/share" XDG_STATE_HOME="$bench_home/.local/state"
    export XDG_RUNTIME_DIR="$bench_home/.runtime"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    # No accessibility bus of the real session either.
    export NO_AT_BRIDGE=1
}

# start_session_bus: a private session bus, so that the program's single-instance name and tray
# never meet the user's session.
start_session_bus() {
    local folder
    folder=$(mktemp -d)
    dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$folder/address" 4>"$folder/pid"
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$folder/address")
    export DBUS_SESSION_BUS_ADDRESS
    bench_bus=$(head -n1 "$folder/pid")
    rm -rf "$folder"
}

# wait_for_window NAME [PID]: until a visible window of that name is mapped (at most 20 s, and
# only while the process PID runs).
wait_for_window() {
    for _ in $(seq 200); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
        [ -n "${2:-}" ] && ! kill -0 "$2" 2>/dev/null && break
        sleep 0.1
    done
    echo "no window named $1 appeared" >&2
    return 1
}

# start_bench_desktop [panel]: Openbox, then with "panel" tint2 along the top edge holding the
# tray (tests/support/tint2rc).
start_bench_desktop() {
    openbox --sm-disable >"$HOME/openbox.log" 2>&1 &
    bench_openbox=$!
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    if [ "${1:-}" = panel ]; then
        tint2 -c "$REPO/tests/support/tint2rc" >"$HOME/tint2.log" 2>&1 &
        bench_tint2=$!
        wait_for_window '^tint2$'
    fi
}

# start_with_overlay NAME COMMAND...: starts the command in the background (app is its process,
# its output goes to $HOME/NAME.log) and returns once its overlay is shown; exits the script with
# the command's output when it is not.
start_with_overlay() {
    local name=$1
    shift
    "$@" >"$HOME/$name.log" 2>&1 &
    app=$!
    if ! wait_for_window '^Pomodeck Revela$' "$app" || ! kill -0 "$app" 2>/dev/null; then
        echo "$name did not show its overlay; its output:" >&2
        cat "$HOME/$name.log" >&2
        exit 1
    fi
}

# The CPU time of all of a process's threads in nanoseconds (schedstat), finer than clock ticks.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { printf "%d", sum }'; }
# The process's resident memory in kB.
rss_kb() { awk '/^VmRSS:/ { print $2 }' /proc/"$1"/status; }

# stop_process PID: asks it to end, kills it after 5 s.
stop_process() {
    [ -n "${1:-}" ] || return 0
    kill "$1" 2>/dev/null || return 0
    for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

stop_bench_desktop() {
    stop_process "${bench_tint2:-}"
    stop_process "${bench_openbox:-}"
    [ -n "${bench_bus:-}" ] && kill "$bench_bus" 2>/dev/null || true
    [ -n "${bench_home:-}" ] && rm -rf "$bench_home"
    bench_tint2= bench_openbox= bench_bus= bench_home=
}
