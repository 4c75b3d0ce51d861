# shellcheck shell=bash
# Sourced: starts a private PulseAudio server with a null sink, so tests can record
# what the program plays (parec on tessal_null.monitor). `tessal_stop_sound` ends it.
# A server that does not come up is an error (status 1, with its log): the tests that
# listen would have nothing to hear. TESSAL_SOUND_ARGS adds words to the server's
# command line (e.g. a module that is not there, to see that failure).
tessal_start_sound() {
  TESSAL_SOUND_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR=$TESSAL_SOUND_DIR PULSE_RUNTIME_PATH=$TESSAL_SOUND_DIR/pulse
  export PULSE_SERVER=unix:$TESSAL_SOUND_DIR/pulse/native
  mkdir -p "$PULSE_RUNTIME_PATH"
  # shellcheck disable=SC2086 # TESSAL_SOUND_ARGS is a list of words
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --load="module-native-protocol-unix socket=$TESSAL_SOUND_DIR/pulse/native auth-anonymous=1" \
    --load="module-null-sink sink_name=tessal_null" \
    --load="module-always-sink" ${TESSAL_SOUND_ARGS:-} >"$TESSAL_SOUND_DIR/pulse.log" 2>&1 &
  TESSAL_SOUND_PID=$!
  # A loaded machine may take a while; the server's own end stops the wait at once.
  local deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    pactl info >/dev/null 2>&1 && { pactl set-default-sink tessal_null >/dev/null 2>&1; return 0; }
    kill -0 "$TESSAL_SOUND_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "Could not start the sound server (pulseaudio):" >&2
  cat "$TESSAL_SOUND_DIR/pulse.log" >&2 || true
  unset PULSE_SERVER
  return 1
}

tessal_stop_sound() {
  [[ -n "${TESSAL_SOUND_PID:-}" ]] && kill "$TESSAL_SOUND_PID" 2>/dev/null && wait "$TESSAL_SOUND_PID" 2>/dev/null
  [[ -n "${TESSAL_SOUND_DIR:-}" ]] && rm -rf "$TESSAL_SOUND_DIR"
  TESSAL_SOUND_PID=
  return 0
}
