#!/usr/bin/env bash
# Two 1920x1080 monitors against one, measured in the same run: saver_cpu.sh for one and
# for two monitors in turn (the order swapped every round, so a drift of the machine's
# load falls on both alike), then each round's ratio of the saver's CPU per displayed
# frame, their median, and the frame rate of the two-monitor runs' steady spans.
# Usage: bench/saver_monitors.sh [build-folder] [rounds] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-5}
secs=${3:-8}
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "rounds: a whole number from 1" >&2; exit 2; }

# Prints "CPU-per-frame span-frames/s longest-gap-ms" of one run.
run() {
  local out
  out=$(bench/saver_cpu.sh "$build" "$secs" "$1") || { echo "$out" >&2; return 1; }
  awk '/whole run\)/ {cpu = $(NF - 1)}
       /over the same span:/ {fps = $(NF - 5); gap = $(NF - 1)}
       END {if (cpu == "" || fps == "") exit 1; print cpu, fps, gap}' <<<"$out"
}

ratios=()
for ((r = 1; r <= rounds; r++)); do
  if ((r % 2)); then one=$(run 1); two=$(run 2); else two=$(run 2); one=$(run 1); fi
  read -r c1 f1 g1 <<<"$one"
  read -r c2 f2 g2 <<<"$two"
  ratio=$(echo "$c2 / $c1" | bc -l)
  ratios+=("$ratio")
  printf 'round %d: one monitor %.3f ms (%.1f frames/s, gap %.1f ms), two %.3f ms (%.1f frames/s, gap %.1f ms): %.2fx\n' \
    "$r" "$c1" "$f1" "$g1" "$c2" "$f2" "$g2" "$ratio"
done
printf '%s\n' "${ratios[@]}" | sort -g | awk '{v[NR] = $1} END {
  m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "two monitors over one, saver CPU per displayed frame: median %.2fx (%.2fx to %.2fx, %d rounds)\n", m, v[1], v[NR], NR
}'
