# shellcheck shell=bash
# Sourced: starts a private PulseAudio server with a null sink, so tests can record
# what the program plays (parec on tessal_null.monitor). `tessal_stop_sound` ends it.
tessal_start_sound() {
  TESSAL_SOUND_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR=$TESSAL_SOUND_DIR PULSE_RUNTIME_PATH=$TESSAL_SOUND_DIR/pulse
  export PULSE_SERVER=unix:$TESSAL_SOUND_DIR/pulse/native
  mkdir -p "$PULSE_RUNTIME_PATH"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --load="module-native-protocol-unix socket=$TESSAL_SOUND_DIR/pulse/native auth-anonymous=1" \
    --load="module-null-sink sink_name=tessal_null" \
    --load="module-always-sink" >"$TESSAL_SOUND_DIR/pulse.log" 2>&1 &
  TESSAL_SOUND_PID=$!
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && { pactl set-default-sink tessal_null >/dev/null 2>&1; return 0; }
    kill -0 "$TESSAL_SOUND_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "Could not start the sound server (tests that listen will be skipped):" >&2
  cat "$TESSAL_SOUND_DIR/pulse.log" >&2 || true
  unset PULSE_SERVER
  return 0
}

tessal_stop_sound() {
  [[ -n "${TESSAL_SOUND_PID:-}" ]] && kill "$TESSAL_SOUND_PID" 2>/dev/null && wait "$TESSAL_SOUND_PID" 2>/dev/null
  [[ -n "${TESSAL_SOUND_DIR:-}" ]] && rm -rf "$TESSAL_SOUND_DIR"
  TESSAL_SOUND_PID=
  return 0
}
