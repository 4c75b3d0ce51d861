#!/usr/bin/env bash
# Sourced: starts Xvfb on a display it picks itself (-displayfd, so two runs side by
# side cannot take the same number; -noreset keeps the root picture when the last
# client leaves) and exports DISPLAY. `tessal_stop_xvfb` ends it.
# Usage: tessal_start_xvfb WIDTHxHEIGHT [DEPTH]
tessal_start_xvfb() {
  local size=${1:-1920x1080} depth=${2:-24} fifo log n=
  fifo=$(mktemp -u)
  log=$(mktemp)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x${depth}" -noreset -nolisten tcp 3>"$fifo" >"$log" 2>&1 &
  TESSAL_XVFB_PID=$!
  read -r -t 60 n <"$fifo" || true
  rm -f "$fifo"
  if [[ -z "$n" ]]; then
    echo "Could not start Xvfb:" >&2
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
  export DISPLAY=":$n"
  # The virtual display is the session: a Wayland compositor the caller runs in would
  # otherwise take the saver.
  unset WAYLAND_DISPLAY
}

tessal_stop_xvfb() {
  if [[ -n "${TESSAL_XVFB_PID:-}" ]]; then
    kill "$TESSAL_XVFB_PID" 2>/dev/null && wait "$TESSAL_XVFB_PID" 2>/dev/null
  fi
  TESSAL_XVFB_PID=
  return 0
}
