#!/usr/bin/env bash
# Sourced: starts a headless sway (software rendering, no input devices) as nobody, since
# sway refuses root, in a runtime folder of its own, and exports what its clients need
# (XDG_RUNTIME_DIR, WAYLAND_DISPLAY, SWAYSOCK; DISPLAY is unset). `tessal_stop_sway` ends
# it and removes the folder.
# Usage: tessal_start_sway WIDTHxHEIGHT [WALLPAPER]
tessal_start_sway() {
  local size=${1:-1920x1080} wallpaper=${2:-} bg='' f
  TESSAL_SWAY_DIR=$(mktemp -d)
  chmod 755 "$TESSAL_SWAY_DIR"
  mkdir -m 700 "$TESSAL_SWAY_DIR/runtime"
  if [[ -n $wallpaper ]]; then
    cp "$wallpaper" "$TESSAL_SWAY_DIR/runtime/wallpaper.png"
    bg=" bg $TESSAL_SWAY_DIR/runtime/wallpaper.png center"
  fi
  printf 'xwayland disable\noutput HEADLESS-1 mode %s position 0 0%s\n' "$size" "$bg" \
    >"$TESSAL_SWAY_DIR/runtime/config"
  chown -R 65534:65534 "$TESSAL_SWAY_DIR/runtime"
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$TESSAL_SWAY_DIR/runtime" HOME="$TESSAL_SWAY_DIR/runtime" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    setpriv --reuid=65534 --regid=65534 --clear-groups sway -c "$TESSAL_SWAY_DIR/runtime/config" \
    >"$TESSAL_SWAY_DIR/sway.log" 2>&1 &
  TESSAL_SWAY_PID=$!
  export XDG_RUNTIME_DIR=$TESSAL_SWAY_DIR/runtime
  unset DISPLAY
  for _ in $(seq 150); do
    sleep 0.1
    SWAYSOCK='' WAYLAND_DISPLAY=''
    for f in "$XDG_RUNTIME_DIR"/sway-ipc.*.sock; do [[ -S $f ]] && SWAYSOCK=$f; done
    for f in "$XDG_RUNTIME_DIR"/wayland-*; do [[ -S $f ]] && WAYLAND_DISPLAY=${f##*/}; done
    if [[ -n $SWAYSOCK && -n $WAYLAND_DISPLAY ]] && swaymsg -s "$SWAYSOCK" -t get_outputs >/dev/null 2>&1; then
      export SWAYSOCK WAYLAND_DISPLAY
      return 0
    fi
  done
  echo "Could not start sway (see $TESSAL_SWAY_DIR/sway.log)" >&2
  return 1
}

tessal_stop_sway() {
  if [[ -n "${TESSAL_SWAY_PID:-}" ]]; then
    kill "$TESSAL_SWAY_PID" 2>/dev/null && wait "$TESSAL_SWAY_PID" 2>/dev/null
  fi
  [[ -n "${TESSAL_SWAY_DIR:-}" ]] && rm -rf "$TESSAL_SWAY_DIR"
  TESSAL_SWAY_PID=
  TESSAL_SWAY_DIR=
  return 0
}
