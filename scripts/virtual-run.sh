#!/usr/bin/env bash
# `make run` without a display: runs a built tessal on a virtual display of its own, with
# a patterned desktop, for a few seconds, saves two screenshots and ends it as a user
# would: the saver with a key, the settings dialog with its Cancel button (a key does not
# close it).
# Usage: scripts/virtual-run.sh EXE OUTDIR [ARG]
set -euo pipefail
cd "$(dirname "$0")/.."
exe=$1 out=$2
shift 2
# shellcheck source=scripts/xvfb.sh
. scripts/xvfb.sh
# Qt wants a private runtime folder; a bare virtual session has none. Only a folder made
# here is removed, and the program goes with its display whatever ends the script.
made_runtime=
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  made_runtime=$(mktemp -d); export XDG_RUNTIME_DIR=$made_runtime
fi
pid=
trap 'if [[ -n $pid ]]; then kill "$pid" 2>/dev/null || true; fi; tessal_stop_xvfb
if [[ -n $made_runtime ]]; then rm -rf "$made_runtime"; fi' EXIT
tessal_start_xvfb 1280x720
echo "No display: running on a virtual one ($DISPLAY)"
# A patterned desktop for the saver to photograph; the font is named, since ImageMagick's
# own default comes from a package we do not install.
convert -size 1280x720 xc:'#1d3557' \
  -fill '#f1faee' -draw 'rectangle 80,80 560,400' \
  -fill '#e63946' -draw 'circle 900,300 900,120' \
  -fill '#a8dadc' -draw 'rectangle 0,520 1280,720' \
  -fill '#457b9d' -draw 'polygon 640,560 820,700 460,700' \
  -font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
  -fill black -pointsize 48 -annotate +120+260 'Tessal desktop' "$out/desktop.png"
display -window root "$out/desktop.png" &
sleep 1
"$exe" "$@" &
pid=$!
sleep 2
import -window root "$out/screenshot-1.png"
sleep 1.5
import -window root "$out/screenshot-2.png"
arg=${1:-}
if [[ ${arg:1:1} == [cC] ]]; then
  # The dialog's Cancel button, 240,348 inside the window (no window manager moves it).
  win=$(xdotool search --name '^Tessalの設定$' | head -n 1) || true
  [[ -n $win ]] || { echo "The settings dialog did not show" >&2; exit 1; }
  read -r x y < <(xwininfo -id "$win" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
  xdotool mousemove $((x + 240)) $((y + 348)) click 1
  what="The settings dialog did not close on its Cancel button"
else
  xdotool key space
  what="The saver did not end on a key press"
fi
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "$what" >&2
  kill "$pid"
  exit 1
fi
wait "$pid" || true
echo "Screenshots: $out/screenshot-1.png $out/screenshot-2.png"
exit 0
