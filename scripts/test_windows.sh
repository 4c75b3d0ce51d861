#!/usr/bin/env bash
# The Windows part of `make test`, one step of its own so that a Wine problem reports
# as such: builds both Tessal.scr files with their tests (warnings as errors), checks
# their includes, makes the Wine prefix in build-windows/ and runs under Wine on the X
# display of the run: the core's unit tests for x86_64 and i686, the modes driven from
# a Windows program, and the screenshots of the saver (from the Linux build, which must
# be built). Ends the prefix's wineserver and says how long it took. With LOG_DIR, the
# three ctest runs' output is kept there (windows-64.log, windows-32.log, wine-e2e.log).
# Usage: scripts/test_windows.sh [LOG_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -n "${DISPLAY:-}" ]] || { echo "scripts/test_windows.sh: no X display (make test starts one)" >&2; exit 2; }
start=$(date +%s)
prefix=$PWD/build-windows/wineprefix

scripts/windows.sh -DBUILD_TESTING=ON -DTESSAL_WERROR=ON -DTESSAL_WINEPREFIX="$prefix"
scripts/check_includes.py build-windows

scripts/wine_prefix.sh "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null || true' EXIT

logs=${1:-$(mktemp -d)}
rm -rf build-windows/test-results build-windows-32/test-results build/test-results/e2e_wine.xml
# GoogleTest under Wine does not make the report folder itself.
mkdir -p build-windows/test-results build-windows-32/test-results
ctest --test-dir build-windows --output-on-failure 2>&1 | tee "$logs/windows-64.log"
ctest --test-dir build-windows-32 --output-on-failure 2>&1 | tee "$logs/windows-32.log"
cmake --build build --target e2e_wine
ctest --test-dir build --output-on-failure -L wine 2>&1 | tee "$logs/wine-e2e.log"
echo "Windows part: $(($(date +%s) - start)) s"
