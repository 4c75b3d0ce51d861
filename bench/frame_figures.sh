#!/usr/bin/env bash
# Sourced by the running-saver scripts: clocks, CPU ticks from /proc, and the figures the
# saver writes to TESSAL_FRAME_STATS, read and printed the same way on every display system.
now() { date +%s.%N; }
ms() { echo "($1 - $2) * 1000" | bc -l; }
ticks=$(getconf CLK_TCK)
cputicks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# CPU milliseconds between two tick counts.
tick_ms() { echo "($2 - $1) * 1000 / $ticks" | bc -l; }

# Usage: steady_span SECONDS SAVER_PID SERVER_PID: waits SECONDS and sets span0 and span1
# (wall-clock seconds at its ends), saver_ms and server_ms (CPU milliseconds in between).
# shellcheck disable=SC2034  # the sourcing script reads what it sets
steady_span() {
  local s0 x0 s1 x1
  span0=$(now)
  s0=$(cputicks "$2")
  x0=$(cputicks "$3")
  sleep "$1"
  s1=$(cputicks "$2")
  span1=$(now)
  x1=$(cputicks "$3")
  saver_ms=$(tick_ms "$s0" "$s1")
  server_ms=$(tick_ms "$x0" "$x1")
}

# Reads the saver's figures file; fails when it holds fewer than two frames.
# Sets frames, first, last, shown, fps and cpu_in; `val KEY` reads any other entry.
read_frame_figures() {
  stats_file=$1
  [[ -s $stats_file ]] || { echo "the saver wrote no figures" >&2; return 1; }
  frames=$(val frames)
  first=$(val first_frame)
  last=$(val last_frame)
  shown=$(val photograph_shown)
  (( frames > 1 )) || { echo "fewer than two frames presented" >&2; return 1; }
  fps=$(echo "($frames - 1) / ($last - $first)" | bc -l)
  cpu_in=$(echo "($(val cpu_at_last_frame) - $(val cpu_at_first_frame)) * 1000 / ($frames - 1)" | bc -l)
}
val() { awk -v k="$1" '$1 == k {print $2}' "$stats_file"; }

print_frame_rate() {
  printf 'frames presented: %d in %.2f s: %.1f frames/s\n' "$frames" "$(echo "$last - $first" | bc -l)" "$fps"
  printf 'saver CPU per displayed frame (in process, whole run): %.3f ms\n' "$cpu_in"
}

# Usage: print_span_rate T0 T1 (wall-clock seconds, as `now` gives them): the frames the
# saver presented in that span, its frames per second, and the longest wait between two
# frames there (one refresh period when none was missed).
print_span_rate() {
  awk -v t0="$1" -v t1="$2" '$1 == "frame_at" && $2 >= t0 && $2 <= t1 {
      if (n++ > 0 && $2 - last > gap) gap = $2 - last
      last = $2
    }
    END {
      printf "frames presented over the same span: %d, %.1f frames/s, longest gap %.1f ms\n",
        n, n / (t1 - t0), gap * 1000
    }' "$stats_file"
}

# Usage: print_cpu_over SECONDS SAVER_MS "SERVER NAME" SERVER_MS
print_cpu_over() {
  printf 'saver CPU over %ss from /proc: %.0f ms (%.1f%% of one core), %.3f ms per frame at %.1f frames/s\n' \
    "$1" "$2" "$(echo "$2 / ($1 * 10)" | bc -l)" "$(echo "$2 / ($1 * $fps)" | bc -l)" "$fps"
  printf '%s CPU over the same span: %.0f ms (%.3f ms per frame)\n' "$3" "$4" \
    "$(echo "$4 / ($1 * $fps)" | bc -l)"
}

# Usage: print_start_times START
print_start_times() {
  if [[ $shown != 0* ]]; then
    printf 'start to photograph on screen (in process): %.0f ms\n' "$(ms "$shown" "$1")"
  fi
  printf 'start to first moved frame (in process): %.0f ms\n' "$(ms "$first" "$1")"
}
