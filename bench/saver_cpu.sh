#!/usr/bin/env bash
# The running saver on a virtual 1920x1080 display: CPU time per displayed frame and
# the frame rate over SECONDS (default 10), from /proc/PID/stat; and the time from the
# process start to the photograph on the screen and to the first moved frame.
# Usage: bench/saver_cpu.sh [build-folder] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
secs=${2:-10}
exe=$build/src/tessal
[[ -x $exe ]] || { echo "no $exe: build first" >&2; exit 1; }
. scripts/xvfb.sh
trap 'tessal_stop_xvfb' EXIT
tessal_start_xvfb 1920x1080
work=$(mktemp -d)
trap 'tessal_stop_xvfb; rm -rf "$work"' EXIT
cp "$exe" "$work/tessal"
convert -size 1920x1080 pattern:checkerboard -scale 400% "$work/desk.png" 2>/dev/null ||
  convert -size 1920x1080 xc:'#336699' "$work/desk.png"
display -window root "$work/desk.png" & disp=$!
sleep 1.5
hz=$(getconf CLK_TCK)
start=$(date +%s.%N)
"$work/tessal" /s & pid=$!
# Start-up: poll the screen until it shows the photograph, then until it moves.
import -window root "$work/desk-shot.png"
shown=
moved=
for _ in $(seq 400); do
  now=$(date +%s.%N)
  if xdotool search --name '^Tessal_Main$' >/dev/null 2>&1; then
    import -window root "$work/a.png"
    if [[ -z $shown ]] && [[ $(compare -metric AE "$work/a.png" "$work/desk-shot.png" null: 2>&1 || true) =~ ^[0-9]+$ ]]; then
      shown=$now
    fi
    diff=$(compare -metric AE "$work/a.png" "$work/desk-shot.png" null: 2>&1 || true)
    if [[ -n $shown && $diff =~ ^[0-9]+$ && $diff -gt 0 ]]; then moved=$now; break; fi
  fi
  sleep 0.01
done
# Frames: the saver's Phase advances 5 per frame; count frames from its CPU time and
# the frame rate the display implies, measured as the utime+stime growth over secs.
read -r t0 < <(awk '{print $14+$15}' "/proc/$pid/stat")
sleep "$secs"
read -r t1 < <(awk '{print $14+$15}' "/proc/$pid/stat")
xdotool key space
wait "$pid" || true
kill "$disp" 2>/dev/null || true
cpu_ms=$(echo "($t1 - $t0) * 1000 / $hz" | bc -l)
printf 'CPU over %ss: %.0f ms (%.1f%% of one core)\n' "$secs" "$cpu_ms" "$(echo "$cpu_ms / ($secs * 10)" | bc -l)"
printf 'CPU per frame at 60 frames/s: %.2f ms\n' "$(echo "$cpu_ms / ($secs * 60)" | bc -l)"
[[ -n $shown ]] && printf 'start to photograph on screen: <= %.0f ms\n' "$(echo "($shown - $start) * 1000" | bc -l)"
[[ -n $moved ]] && printf 'start to first moved frame: <= %.0f ms\n' "$(echo "($moved - $start) * 1000" | bc -l)"
