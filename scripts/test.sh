#!/usr/bin/env bash
# `make test`: installs what is missing, checks the scripts, builds with warnings as
# errors, runs the unit tests (and stops there when they fail), then the integration and
# end-to-end programs side by side, each on an X display and a sound server of its own
# (scripts/with-rig.sh: either failing to start fails the run with its reason); then
# the unit and integration tests again built with AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzzers for a short while, and a packager's plain
# Release build, and the Windows build with its tests under Wine (on a display and sound
# server of its own). The closing line counts test cases, skipped ones apart.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh runtime build test windows
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

echo "== scripts"
shellcheck scripts/*.sh bench/*.sh
scripts/check-tools.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSAL_WERROR=ON -DBUILD_TESTING=ON -DTESSAL_BENCH=ON >/dev/null
echo "== include check"
scripts/check_includes.py build
cmake --build build -j"$jobs"

# Cases of every program counted so far, as "passed failed skipped" per step.
counts=()
# Runs ctest on DIR with the remaining arguments, its output kept as LOG; adds its cases
# to the count. A failure (or a case skipped for want of the rig) ends the run here.
run_ctest() {
  local dir=$1 log=$2 status=0 line
  shift 2
  rm -rf "$dir/test-results"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@" 2>&1 | tee "$logs/$log" || status=$?
  line=$(scripts/test_counts.py --rig "$dir/test-results" "$logs/$log") || status=1
  counts+=("$line")
  if ((status != 0)); then
    summary
    exit 1
  fi
}
summary() {
  local p=0 f=0 s=0 a b c
  for line in "${counts[@]}"; do
    read -r a b c <<<"$line"
    p=$((p + a)) f=$((f + b)) s=$((s + c))
  done
  echo "tests: $p passed, $f failed, $s skipped"
}

echo "== unit tests"
run_ctest build unit.log -L unit

echo "== integration and end-to-end tests (each program on a display and sound server of its own)"
started=$SECONDS
run_ctest build e2e.log -L 'integration|e2e'
echo "(integration and end-to-end programs: $((SECONDS - started)) s)"
main_cases=$(summary)

echo "== tests with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSAL_SANITIZE=ON \
  -DTESSAL_WERROR=OFF -DBUILD_TESTING=ON -DTESSAL_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan asan.log -L 'unit|integration'
read -r asan_passed _ asan_skipped <<<"${counts[-1]}"

echo "== fuzzers (short runs; \`make fuzz\` runs them longer)"
scripts/fuzz.sh 20 | tee "$logs/fuzz.log"
fuzzed=$(grep -c '^-- .* for [0-9]*s$' "$logs/fuzz.log" || true)
counts+=("$fuzzed 0 0")

# What a packager runs: a Release configure that needs no test packages, and its build
# (warnings shown, not fatal).
echo "== Release build"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DTESSAL_BENCH=OFF >/dev/null
cmake --build build-release -j"$jobs"

echo "== Windows build and its tests under Wine"
started=$SECONDS
scripts/with-rig.sh scripts/test_windows.sh "$logs"
for part in build-windows:windows-64.log build-windows-32:windows-32.log build:wine-e2e.log; do
  counts+=("$(scripts/test_counts.py "${part%%:*}/test-results" "$logs/${part#*:}")")
done
echo "(Windows part: $((SECONDS - started)) s)"

echo "(${main_cases#tests: } in the main build; $asan_passed passed and $asan_skipped skipped" \
  "again under the sanitizers; $fuzzed fuzzers)"
summary
