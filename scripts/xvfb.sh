# Sourced: starts Xvfb on a free display (-noreset keeps the root picture when the last
# client leaves) and exports DISPLAY. `tessal_stop_xvfb` ends it.
# Usage: tessal_start_xvfb WIDTHxHEIGHT
tessal_start_xvfb() {
  local size=${1:-1920x1080} n
  for n in $(seq 90 140); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 "${size}x24" -noreset -nolisten tcp >/dev/null 2>&1 &
    TESSAL_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 100); do
      xdpyinfo >/dev/null 2>&1 && return 0
      kill -0 "$TESSAL_XVFB_PID" 2>/dev/null || break
      sleep 0.05
    done
  done
  echo "Could not start Xvfb" >&2
  return 1
}

tessal_stop_xvfb() {
  [[ -n "${TESSAL_XVFB_PID:-}" ]] && kill "$TESSAL_XVFB_PID" 2>/dev/null && wait "$TESSAL_XVFB_PID" 2>/dev/null
  TESSAL_XVFB_PID=
  return 0
}
