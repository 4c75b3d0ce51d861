#!/usr/bin/env bash
# `make test`: installs what is missing, checks the scripts, builds with warnings as
# errors, starts Xvfb and a sound server, runs every test; then runs the unit and
# integration tests again built with AddressSanitizer and UndefinedBehaviorSanitizer,
# the fuzzers for a short while, a packager's plain Release build, and the Windows
# build with its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh runtime build test windows
# shellcheck source=scripts/xvfb.sh
. scripts/xvfb.sh
# shellcheck source=scripts/sound.sh
. scripts/sound.sh
results=$(mktemp)
trap 'tessal_stop_sound; tessal_stop_xvfb; rm -f "$results"' EXIT

echo "== scripts"
shellcheck scripts/*.sh bench/*.sh
scripts/check-tools.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSAL_WERROR=ON -DBUILD_TESTING=ON -DTESSAL_BENCH=ON >/dev/null
echo "== include check"
scripts/check_includes.py build
cmake --build build -j"$jobs"

tessal_start_xvfb 1920x1080
tessal_start_sound

echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs" -LE 'fuzz|wine' | tee -a "$results"

echo "== tests with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSAL_SANITIZE=ON \
  -DTESSAL_WERROR=OFF -DBUILD_TESTING=ON -DTESSAL_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" -L 'unit|integration' | tee -a "$results"

echo "== fuzzers (short runs; \`make fuzz\` runs them longer)"
scripts/fuzz.sh 20 | tee -a "$results"

# What a packager runs: a Release configure that needs no test packages, and its build
# (warnings shown, not fatal).
echo "== Release build"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DTESSAL_BENCH=OFF >/dev/null
cmake --build build-release -j"$jobs"

echo "== Windows build and its tests under Wine"
scripts/test_windows.sh | tee -a "$results"

# One closing line for the whole run (every step above stops the script on a failure).
ran=$(grep -oE 'tests failed out of [0-9]+' "$results" | awk '{n += $5} END {print n + 0}')
fuzzed=$(grep -c '^-- .* for [0-9]*s$' "$results" || true)
echo "tests: $((ran + fuzzed)) passed, 0 failed"
