#!/usr/bin/env bash
# `make run`: installs what is missing, builds and runs the saver. With a display it
# runs there (ARGS chooses the mode; /s by default). Without one it starts a virtual
# display with a patterned desktop, runs the saver for a few seconds, saves
# screenshots under build/ and ends it with a key press.
set -euo pipefail
cd "$(dirname "$0")/.."
# A display that is set counts as there when there is nothing to ask it with.
have_display() {
  [[ -n "${DISPLAY:-}" ]] && { ! command -v xdpyinfo >/dev/null || xdpyinfo >/dev/null 2>&1; }
}
if have_display; then
  scripts/deps.sh runtime build
else
  scripts/deps.sh runtime build display
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target tessal
exe=build/src/tessal
args=${ARGS-/s}

if have_display; then
  # shellcheck disable=SC2086
  exec "$exe" $args
fi

# shellcheck source=scripts/xvfb.sh
. scripts/xvfb.sh
# Qt wants a private runtime folder; a bare virtual session has none.
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  XDG_RUNTIME_DIR=$(mktemp -d); export XDG_RUNTIME_DIR
fi
trap 'tessal_stop_xvfb; [[ ${XDG_RUNTIME_DIR:-} == /tmp/tmp.* ]] && rm -rf "$XDG_RUNTIME_DIR"' EXIT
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
  -fill black -pointsize 48 -annotate +120+260 'Tessal desktop' build/desktop.png
display -window root build/desktop.png &
sleep 1
# shellcheck disable=SC2086
"$exe" $args &
pid=$!
sleep 2
import -window root build/screenshot-1.png
sleep 1.5
import -window root build/screenshot-2.png
xdotool key space
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "The saver did not end on a key press" >&2
  kill "$pid"
  exit 1
fi
wait "$pid" || true
echo "Screenshots: build/screenshot-1.png build/screenshot-2.png"
