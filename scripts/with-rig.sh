#!/usr/bin/env bash
# Runs a command on an X display and a sound server of its own (Xvfb at 1920x1080 and
# PulseAudio with a null sink), both ended with it; its status is the command's. Every
# integration and end-to-end test program runs this way under ctest, so they run side
# by side; by hand: scripts/with-rig.sh bash, or a test program with its gtest options.
# Either server failing to start is an error with its reason (status 1).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/xvfb.sh
. "$here/xvfb.sh"
# shellcheck source=scripts/sound.sh
. "$here/sound.sh"
if [[ $# -eq 0 ]]; then
  echo "usage: scripts/with-rig.sh COMMAND [ARGUMENTS...]" >&2
  exit 2
fi
trap 'tessal_stop_sound; tessal_stop_xvfb' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
tessal_start_xvfb "${TESSAL_RIG_SCREEN:-1920x1080}" || exit 1
tessal_start_sound || exit 1
# The tests read this: a display or sound server missing here is a fault, not a skip.
export TESSAL_RIG=1
"$@"
