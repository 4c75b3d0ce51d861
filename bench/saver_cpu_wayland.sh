#!/usr/bin/env bash
# The running saver on a headless sway output of 1920x1080 (software rendering): displayed
# frames per second, CPU time per displayed frame, and the time from the process start to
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
work=$(mktemp -d)
trap 'tessal_stop_sway; rm -rf "$work"' EXIT
convert -size 1920x1080 pattern:checkerboard -scale 400% "$work/desk.png"
tessal_start_sway 1920x1080 "$work/desk.png"
cp "$exe" "$work/tessal"
# The wallpaper client draws a moment after the compositor starts.
for _ in $(seq 100); do
  grim "$work/now.png" 2>/dev/null && compare -metric AE "$work/now.png" "$work/desk.png" null: 2>/dev/null && break
  sleep 0.1
done

now() { date +%s.%N; }
ms() { echo "($1 - $2) * 1000" | bc -l; }
ticks=$(getconf CLK_TCK)
cputicks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

start=$(now)
TESSAL_FRAME_STATS=$work/stats "$work/tessal" /s & pid=$!
sleep 2
s0=$(cputicks "$pid")
w0=$(cputicks "$TESSAL_SWAY_PID")
sleep "$secs"
s1=$(cputicks "$pid")
w1=$(cputicks "$TESSAL_SWAY_PID")
wtype -s 300 x
wait "$pid" || true
[[ -s $work/stats ]] || { echo "the saver wrote no figures" >&2; exit 1; }
val() { awk -v k="$1" '$1 == k {print $2}' "$work/stats"; }
frames=$(val frames)
first=$(val first_frame)
last=$(val last_frame)
shown=$(val photograph_shown)
(( frames > 1 )) || { echo "fewer than two frames presented" >&2; exit 1; }
fps=$(echo "($frames - 1) / ($last - $first)" | bc -l)
cpu_in=$(echo "($(val cpu_at_last_frame) - $(val cpu_at_first_frame)) * 1000 / ($frames - 1)" | bc -l)
saver_ms=$(echo "($s1 - $s0) * 1000 / $ticks" | bc -l)
sway_ms=$(echo "($w1 - $w0) * 1000 / $ticks" | bc -l)
printf 'frames presented: %d in %.2f s: %.1f frames/s\n' "$frames" "$(echo "$last - $first" | bc -l)" "$fps"
printf 'saver CPU per displayed frame (in process, whole run): %.3f ms\n' "$cpu_in"
printf 'saver CPU over %ss from /proc: %.0f ms (%.1f%% of one core), %.3f ms per frame at %.1f frames/s\n' \
  "$secs" "$saver_ms" "$(echo "$saver_ms / ($secs * 10)" | bc -l)" \
  "$(echo "$saver_ms / ($secs * $fps)" | bc -l)" "$fps"
printf 'compositor CPU over the same span: %.0f ms (%.3f ms per frame)\n' "$sway_ms" \
  "$(echo "$sway_ms / ($secs * $fps)" | bc -l)"
[[ $shown != 0* ]] && printf 'start to photograph on screen (in process): %.0f ms\n' "$(ms "$shown" "$start")"
printf 'start to first moved frame (in process): %.0f ms\n' "$(ms "$first" "$start")"
exit 0
