#!/usr/bin/env bash
# Time from the process start to the photograph on the screen (as the saver itself
# notes it) on a virtual 1920x1080 display, with the music of the settings in states a
# desktop may be in: no music, a sound server that is stopped (SIGSTOP) and does not
# answer, no sound server at all, and a one-hour WAV file. Each case runs `runs` times;
# the median is shown, and the saver's resident memory a few seconds in.
# Usage: bench/saver_start.sh [build-folder] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
exe=$build/src/tessal
[[ -x $exe ]] || { echo "no $exe: build first" >&2; exit 1; }
. scripts/xvfb.sh
. scripts/sound.sh
# shellcheck source=bench/frame_figures.sh
. bench/frame_figures.sh
work=$(mktemp -d)
trap 'if [[ -n ${TESSAL_SOUND_PID:-} ]]; then kill -CONT "$TESSAL_SOUND_PID" 2>/dev/null || true; fi
      tessal_stop_sound; tessal_stop_xvfb; rm -rf "$work"' EXIT
tessal_start_xvfb 1920x1080
tessal_start_sound
[[ -n ${PULSE_SERVER:-} ]] || { echo "no sound server" >&2; exit 1; }
cp "$exe" "$work/tessal"
sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 3 sine 800 vol 0.3
lame --quiet "$work/tone.wav" "$work/tone.mp3"
sox -n -r 8000 -c 1 -b 16 "$work/hour.wav" synth 3600 sine 440 vol 0.3

settings() {  # BgmKind BgmFile
  printf '[Section]\r\n最大のうねり= 30\r\nBGM区分= %s\r\nBGMﾘﾋﾟｰﾄ= 0\r\nBGMﾌｧｲﾙ=%s\r\n' "$1" "$2" |
    iconv -f UTF-8 -t CP932 >"$work/Tessal.ini"
}

# One run: prints "milliseconds-to-photograph resident-kB".
run_once() {
  rm -f "$work/stats"
  local start pid rss
  start=$(now)
  TESSAL_FRAME_STATS=$work/stats "$work/tessal" /s 2>>"$work/stderr" & pid=$!
  for _ in $(seq 300); do
    xdotool search --onlyvisible --name '^Tessal_Main$' >/dev/null 2>&1 && break
    sleep 0.01
  done
  sleep 3
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  xdotool key space
  for _ in $(seq 500); do kill -0 "$pid" 2>/dev/null || break; sleep 0.01; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    echo "the saver did not end on a key" >&2
  fi
  wait "$pid" 2>/dev/null || true
  local shown
  shown=$(awk '$1 == "photograph_shown" {print $2}' "$work/stats" 2>/dev/null || echo 0)
  echo "$(echo "($shown - $start) * 1000" | bc -l) $rss"
}

measure() {  # label, then the command that sets up the case
  local label=$1 ms=() rss=0 line
  for _ in $(seq "$runs"); do
    line=$(run_once)
    ms+=("${line% *}")
    rss=${line#* }
  done
  printf '%-34s median %4.0f ms (runs: %s), resident %d MB\n' "$label" \
    "$(printf '%s\n' "${ms[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')" \
    "$(printf '%.0f ' "${ms[@]}")" "$((rss / 1024))"
}

settings 0 ""
measure "no music"
settings 2 "$work/tone.mp3"
kill -STOP "$TESSAL_SOUND_PID"
measure "MP3, sound server stopped"
kill -CONT "$TESSAL_SOUND_PID"
settings 2 "$work/tone.wav"
PULSE_SERVER=unix:$work/none measure "WAV, no sound server"
settings 2 "$work/hour.wav"
measure "one-hour 8 kHz WAV"
if [[ -s $work/stderr ]]; then
  echo "standard error of the saver:"
  sort "$work/stderr" | uniq -c | sort -rn | head -5
fi
