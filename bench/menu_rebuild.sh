#!/usr/bin/env bash
# The live menu's rebuild and pop-up on the Linux system, on a private X server so that the time
# to the mapped menu is real: bench_menu_rebuild under Xvnc.
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/private_x.sh"
program="${REVELA_BENCH_BIN:?}/bench_menu_rebuild"
start_private_x
trap stop_private_x EXIT
QT_QPA_PLATFORM=xcb "$program"
