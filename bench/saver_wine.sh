#!/usr/bin/env bash
# Tessal.scr /s under Wine against the Linux saver on the same virtual display
# (1920x1080), in alternating rounds: frames presented per second over a steady span and
# CPU time per presented frame, for Wine the Windows process and the wineserver together
# (the X server's CPU beside both). Both savers count their frames themselves
# (TESSAL_FRAME_STATS).
# Usage: bench/saver_wine.sh [linux-build] [windows-build] [seconds] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
winbuild=${2:-build-windows}
secs=${3:-8}
rounds=${4:-2}
exe=$build/src/tessal
scr=$winbuild/Tessal.scr
[[ -x $exe && -f $scr ]] || { echo "no $exe or $scr: build both first" >&2; exit 1; }
# shellcheck source=scripts/xvfb.sh
. scripts/xvfb.sh
# shellcheck source=bench/frame_figures.sh
. bench/frame_figures.sh
work=$(mktemp -d)
disp='' server=''
export WINEPREFIX=$PWD/$winbuild/wineprefix WINEDEBUG=-all
cleanup() {
  if [[ -n $disp ]]; then kill "$disp" 2>/dev/null || true; fi
  if [[ -n $server ]]; then wineserver -k 2>/dev/null || true; fi
  tessal_stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
tessal_start_xvfb 1920x1080
scripts/wine_prefix.sh "$WINEPREFIX"
cp "$exe" "$work/tessal"
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
convert -size 480x270 pattern:checkerboard -scale 400% "$work/desk.png"
display -window root "$work/desk.png" & disp=$!
sleep 1
# A wineserver of our own in the foreground, so its CPU can be read.
wineserver -k 2>/dev/null || true
wineserver -p -f & server=$!

# The Windows process of Tessal.scr in our prefix: wine hands a .scr to start.exe, which
# starts it as a process of its own.
scr_pid() {
  local p
  for p in /proc/[0-9]*; do
    tr '\0' ' ' 2>/dev/null <"$p/cmdline" | grep -q 'Tessal\.scr /s' || continue
    tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
    echo "${p#/proc/}"
    return 0
  done
  return 1
}

# Usage: round NAME COMMAND...: runs one saver, prints its line.
round() {
  local name=$1 pid cpu_pid cpu_ms extra_ms=0
  shift
  rm -f "$work/stats"
  TESSAL_FRAME_STATS=$work/stats "$@" /s & pid=$!
  for _ in $(seq 300); do
    xdotool search --onlyvisible --name '^Tessal_Main$' >/dev/null 2>&1 && break
    sleep 0.05
  done
  sleep 1
  cpu_pid=$pid
  if [[ $name == wine ]]; then
    cpu_pid=$(scr_pid) || { echo "no Tessal.scr process found" >&2; return 1; }
  fi
  local w0 w1
  w0=$(cputicks "$server")
  steady_span "$secs" "$cpu_pid" "$TESSAL_XVFB_PID"
  w1=$(cputicks "$server")
  cpu_ms=$saver_ms
  if [[ $name == wine ]]; then
    extra_ms=$(tick_ms "$w0" "$w1")
  fi
  xdotool key space
  wait "$pid" || true
  read_frame_figures "$work/stats"
  local n rate per
  n=$(awk -v t0="$span0" -v t1="$span1" '$1 == "frame_at" && $2 >= t0 && $2 <= t1 {n++} END {print n + 0}' "$work/stats")
  rate=$(echo "$n / ($span1 - $span0)" | bc -l)
  per=$(echo "($cpu_ms + $extra_ms) / $n" | bc -l)
  printf '%-5s %6.1f frames/s  %6.3f ms CPU per frame (process %.0f ms, wineserver %.0f ms, X server %.0f ms over %s s; composition %.3f ms)\n' \
    "$name" "$rate" "$per" \
    "$cpu_ms" "$extra_ms" "$server_ms" "$secs" "$(echo "$(val compose_cpu_1) * 1000 / $(val composed_frames)" | bc -l)"
  per_frame[$name]=$(echo "${per_frame[$name]:-0} + $per" | bc -l)
  if [[ -z ${slowest[$name]:-} ]] || (( $(echo "$rate < ${slowest[$name]}" | bc) )); then slowest[$name]=$rate; fi
}
declare -A per_frame slowest

for ((r = 1; r <= rounds; r++)); do
  round linux "$work/tessal"
  round wine wine "$scr"
done
# The goal, as ratios to the Linux saver of the same run: its frame rate, and at most 1.5
# times its CPU per frame (the means over the rounds).
printf 'wine/linux CPU per frame: %.2fx (goal 1.5x at most); slowest round: wine %.1f, linux %.1f frames/s\n' \
  "$(echo "${per_frame[wine]} / ${per_frame[linux]}" | bc -l)" "${slowest[wine]}" "${slowest[linux]}"
