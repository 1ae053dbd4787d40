# A private X server for benchmarks: TigerVNC's Xvnc on a display it picks itself, with no
# network port. start_private_x exports DISPLAY; stop_private_x ends the server.
# shellcheck shell=bash

start_private_x() {
    private_x_folder=$(mktemp -d)
    exec 3>"$private_x_folder/display"
    Xvnc -displayfd 3 -rfbport -1 -nolisten tcp -SecurityTypes None -geometry 1280x800 -depth 24 \
        -quiet 2>/dev/null &
    private_x_server=$!
    exec 3>&-
    for _ in $(seq 100); do [ -s "$private_x_folder/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$private_x_folder/display")"
}

stop_private_x() {
    kill "$private_x_server" 2>/dev/null || true
    wait "$private_x_server" 2>/dev/null || true
    rm -rf "$private_x_folder"
}
