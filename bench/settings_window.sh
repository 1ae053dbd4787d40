#!/usr/bin/env bash
# The settings window on a 5,000-item menu, offscreen, one run: opening on the Menu tab beside a
# QTreeView over a QStandardItemModel built up front (target: under 100 ms and at most 1x the
# peer), with the outline alone beside the peer for the share of the window around it; and a
# drag-move's editor share beside the store's commit of the same move (target: under 16 ms and
# under 0.3x the commit).
set -euo pipefail
program="$REVELA_BENCH_BIN/bench_settings_window"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$program" --benchmark_out="$work/out.json" --benchmark_out_format=json
python3 - "$work/out.json" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
ours = runs["BM_OpenMenuTab"]["real_time"]
peer = runs["BM_OpenPeerTreeView"]["real_time"]
print(f"open on Menu, 5,000 items: {ours:.1f} ms, peer {peer:.1f} ms, "
      f"{ours / peer:.2f}x (targets < 100 ms, <= 1x)")
alone = runs["BM_OpenOutlineAlone"]["real_time"]
print(f"the outline alone at the peer's size: {alone:.1f} ms, {alone / peer:.2f}x the peer "
      f"(the rest of the window: {ours - alone:.1f} ms)")
drag = runs["BM_DragMoveEditorShare"]
print(f"drag-move: editor {drag['editor_ms']:.2f} ms, commit {drag['commit_ms']:.2f} ms, "
      f"{drag['editor_per_commit']:.2f}x (targets < 16 ms, < 0.3x)")
PY
