#!/usr/bin/env bash
# `make run`: installs what is missing, builds and runs the saver. With a display it
# runs there (ARGS chooses the mode; /s by default). Without one it runs it on a virtual
# display for a few seconds and saves screenshots under build/ (scripts/virtual-run.sh).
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

# shellcheck disable=SC2086
exec scripts/virtual-run.sh "$exe" build $args
