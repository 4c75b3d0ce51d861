#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSAL_FUZZ=ON -DTESSAL_WERROR=OFF -DBUILD_TESTING=ON -DTESSAL_BENCH=OFF >/dev/null
targets=()
for f in tests/fuzz/*_fuzz.cpp; do
  [[ -e $f ]] && targets+=("$(basename "$f" .cpp)")
done
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "no fuzz targets"
  exit 0
fi
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus_$t"
  inputs=("build-fuzz/corpus_$t")
  seeds=tests/fuzz/seeds_${t%_fuzz}
  [[ -d $seeds ]] && inputs+=("$seeds")
  echo "-- $t for ${seconds}s"
  "build-fuzz/tests/fuzz/$t" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
    "${inputs[@]}" 2>&1 | tail -3
done
