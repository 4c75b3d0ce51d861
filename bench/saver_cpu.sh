#!/usr/bin/env bash
# The running saver on a virtual display of one or more 1920x1080 monitors side by side:
# displayed frames per second, CPU time per displayed frame (in all, and each monitor's
# composition), the wall time of a frame's composition, the frames of the steady span
# alone with the longest gap between two (start-up and this script's own screenshots
# stay out of it), and the time from the process start to the photograph on the screen
# and to the first moved frame.
#
# The saver itself counts what it presents when TESSAL_FRAME_STATS names a file (written
# as it ends); its CPU time is also read from /proc over the same span, and the X
# server's CPU beside it. Screenshots cross-check the start-up times from outside.
# Usage: bench/saver_cpu.sh [build-folder] [seconds] [monitors]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
secs=${2:-10}
monitors=${3:-1}
[[ $monitors =~ ^[1-4]$ ]] || { echo "monitors: 1 to 4" >&2; exit 2; }
width=$((1920 * monitors))
exe=$build/src/tessal
[[ -x $exe ]] || { echo "no $exe: build first" >&2; exit 1; }
. scripts/xvfb.sh
# shellcheck source=bench/frame_figures.sh
. bench/frame_figures.sh
work=$(mktemp -d)
disp=
trap 'if [[ -n $disp ]]; then kill "$disp" 2>/dev/null || true; fi; tessal_stop_xvfb; rm -rf "$work"' EXIT
tessal_start_xvfb ${width}x1080
if (( monitors > 1 )); then
  for ((i = 0; i < monitors; i++)); do
    xrandr --setmonitor "M$i" "1920/508x1080/286+$((1920 * i))+0" "$([[ $i == 0 ]] && echo screen || echo none)" >/dev/null
  done
fi
cp "$exe" "$work/tessal"
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
convert -size $((width / 4))x270 pattern:checkerboard -scale 400% "$work/desk.png"
display -window root "$work/desk.png" & disp=$!
# The desktop as the saver will photograph it (raw pixels: cheap to compare).
grab() { import -window root -depth 8 "rgb:$1" 2>/dev/null; }
for _ in $(seq 100); do
  sleep 0.1
  grab "$work/desk.rgb" && [[ $(stat -c %s "$work/desk.rgb") -gt 0 ]] &&
    convert -size ${width}x1080 -depth 8 "rgb:$work/desk.rgb" -format '%k' info: 2>/dev/null |
    grep -qv '^1$' && break
done
start=$(now)
TESSAL_FRAME_STATS=$work/stats "$work/tessal" /s & pid=$!
# From outside: the window mapped, and the first screenshot that differs from the desktop
# (taken between the end of the grab before it and the end of its own grab).
mapped=
moved_after=
moved_by=
prev_end=$start
for _ in $(seq 2000); do
  if [[ -z $mapped ]] && xdotool search --onlyvisible --name '^Tessal_Main$' >/dev/null 2>&1; then
    mapped=$(now)
  fi
  if [[ -n $mapped ]]; then
    grab "$work/a.rgb" || true
    end=$(now)
    if [[ -s $work/a.rgb ]] && ! cmp -s "$work/a.rgb" "$work/desk.rgb"; then
      moved_after=$prev_end
      moved_by=$end
      break
    fi
    prev_end=$end
  else
    sleep 0.005
  fi
done

# The steady run: CPU of the saver and of the X server over `secs` seconds.
steady_span "$secs" "$pid" "$TESSAL_XVFB_PID"
xdotool key space
wait "$pid" || true
read_frame_figures "$work/stats"
composed=$(val composed_frames)
printf 'monitors: %d of 1920x1080\n' "$(val monitors)"
print_frame_rate
for ((i = 1; i <= $(val monitors); i++)); do
  printf '  composition of monitor %d: %.3f ms CPU per frame\n' "$i" \
    "$(echo "$(val compose_cpu_$i) * 1000 / $composed" | bc -l)"
done
printf 'wall time of a frame'"'"'s composition (all monitors): %.3f ms\n' \
  "$(echo "$(val compose_wall) * 1000 / $composed" | bc -l)"
print_cpu_over "$secs" "$saver_ms" "X server" "$server_ms"
print_span_rate "$span0" "$span1"
print_start_times "$start"
[[ -n $mapped ]] && printf 'start to window mapped (xdotool poll): <= %.0f ms\n' "$(ms "$mapped" "$start")"
[[ -n $moved_by ]] && printf 'start to first moved screenshot: between %.0f and %.0f ms\n' \
  "$(ms "$moved_after" "$start")" "$(ms "$moved_by" "$start")"
exit 0
