#!/usr/bin/env bash
# The running saver on a headless sway output of 1920x1080 (software rendering): displayed
# frames per second (also over the steady span alone, with the longest gap between two
# frames there), CPU time per displayed frame, and the time from the process start to
# the photograph on the screen (the compositor's first frame callback after it) and to the
# first moved frame. The sibling of saver_cpu.sh, which measures the same on Xvfb.
#
# The saver counts what it presents when TESSAL_FRAME_STATS names a file (written as it
# ends); its CPU time is also read from /proc over the same span, and the compositor's CPU
# beside it.
# Usage: bench/saver_cpu_wayland.sh [build-folder] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
secs=${2:-10}
exe=$build/src/tessal
[[ -x $exe ]] || { echo "no $exe: build first" >&2; exit 1; }
# shellcheck source=scripts/sway.sh
. scripts/sway.sh
# shellcheck source=bench/frame_figures.sh
. bench/frame_figures.sh
work=$(mktemp -d)
trap 'tessal_stop_sway; rm -rf "$work"' EXIT
convert -size 480x270 pattern:checkerboard -scale 400% "$work/desk.png"
tessal_start_sway 1920x1080 "$work/desk.png"
cp "$exe" "$work/tessal"
# The wallpaper client draws a moment after the compositor starts.
for _ in $(seq 100); do
  grim "$work/now.png" 2>/dev/null && compare -metric AE "$work/now.png" "$work/desk.png" null: 2>/dev/null && break
  sleep 0.1
done

start=$(now)
TESSAL_FRAME_STATS=$work/stats "$work/tessal" /s & pid=$!
sleep 2
steady_span "$secs" "$pid" "$TESSAL_SWAY_PID"
wtype -s 300 x
wait "$pid" || true
read_frame_figures "$work/stats"
print_frame_rate
print_cpu_over "$secs" "$saver_ms" "compositor" "$server_ms"
print_span_rate "$span0" "$span1"
print_start_times "$start"
exit 0
