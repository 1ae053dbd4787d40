#!/usr/bin/env bash
# The settings window, offscreen, one run. Opening on the Menu tab with 5,000 and with 50,000
# items (medians), beside a QTreeView over a QStandardItemModel built up front (targets: under
# 100 ms and under 1 s), with the outline alone beside the peer for the share of the window
# around it. Scrolling the outline of 50,000 items, submenus closed and all open, and clicking in
# it (selecting a row, opening and closing a submenu), each beside the peer doing the same
# (target: no frame over 16 ms; a frame's processor time shows what the machine's load added to
# its wall time). A drag-move's editor share beside the store's commit of the same move
# (targets: under 16 ms and under 0.3x the commit).
set -euo pipefail
program="$REVELA_BENCH_BIN/bench_settings_window"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$program" --benchmark_out="$work/out.json" --benchmark_out_format=json >"$work/log" 2>&1 || {
    cat "$work/log" >&2
    exit 1
}
python3 - "$work/out.json" <<'PY'
import json, os, sys
print("load average at the end: " + ", ".join(f"{load:.1f}" for load in os.getloadavg()))
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    parts = b["name"].split("/")
    args = tuple(p for p in parts[1:] if "iterations" not in p and "manual_time" not in p)
    runs[(parts[0],) + args] = b
for size, target in (("5000", 100), ("50000", 1000)):
    ours = runs[("BM_OpenMenuTab", size)]["median_ms"]
    peer = runs[("BM_OpenPeerTreeView", size)]["median_ms"]
    alone = runs[("BM_OpenOutlineAlone", size)]["median_ms"]
    print(f"open on Menu, {int(size):,} items: {ours:.1f} ms, peer {peer:.1f} ms, "
          f"{ours / peer:.2f}x (target < {target:,} ms)")
    print(f"  the outline alone at the peer's size: {alone:.1f} ms, {alone / peer:.2f}x the peer "
          f"(the rest of the window: {ours - alone:.1f} ms)")
def frames(run):
    return (f"worst frame {run['worst_ms']:.1f} ms (processor {run['worst_cpu_ms']:.1f}), "
            f"median {run['median_ms']:.2f} ms")
for action in ("Scroll", "Click"):
    for state, label in (("0", "submenus closed"), ("1", "every submenu open")):
        ours = runs[(f"BM_{action}MenuTab", "50000", state)]
        peer = runs[(f"BM_{action}PeerTreeView", "50000", state)]
        print(f"{action.lower()}, 50,000 items, {label}: {frames(ours)}, "
              f"{int(ours['frames'])} frames; peer {frames(peer)} (target: no frame over 16 ms)")
drag = runs[("BM_DragMoveEditorShare",)]
print(f"drag-move, 5,000 items: editor {drag['editor_ms']:.2f} ms, commit {drag['commit_ms']:.2f} ms, "
      f"{drag['editor_per_commit']:.2f}x (targets < 16 ms, < 0.3x)")
PY
