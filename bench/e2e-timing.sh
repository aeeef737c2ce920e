#!/usr/bin/env bash
# Builds the optimised simulator and times the count-down program of bench/countdown.OBJ
# (40,001,003 steps) on every path, next to the plain interpreter of bench/veldan_bench:
#
#   core        the machine core without a screen
#   simulator   the simulator's run loop with the screen model, headless
#   exact       the same for a program holding a value outside -999..9999
#   live        veldan in a pseudo-terminal read by a terminal emulator (wall time, best
#               of 3)
#   run path    veldan-run's own run path in-process: outputs passed on at each
#               checkpoint, signals looked at there (BM_Runner)
#   case        a case of a grading, its outputs compared as they come (BM_RunnerCase)
#   runner      veldan-run on the program, as a whole process (CPU time, best of 5;
#               the wall time is printed beside it)
#
# Each round measures the baseline and every path (veldan_bench takes the fastest of five
# repetitions of each); a path's ratio is its time per step over the baseline's of the
# same round. Prints every round, then the least and greatest
# ratio of each path, and what the live program wrote to the terminal and spent idle.
#
#   bench/e2e-timing.sh [ROUNDS]     (3 rounds unless told)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: bench/e2e-timing.sh [ROUNDS]" >&2; exit 2; }

./setup.sh --test
cmake --workflow --preset bench >/dev/null

declare -A low high
note() {  # path ratio
  local path=$1 ratio=$2
  if [ -z "${low[$path]:-}" ] || awk "BEGIN{exit !($ratio < ${low[$path]})}"; then low[$path]=$ratio; fi
  if [ -z "${high[$path]:-}" ] || awk "BEGIN{exit !($ratio > ${high[$path]})}"; then high[$path]=$ratio; fi
}

# veldan-run on the count-down program as a whole process, 5 times: prints the best CPU
# time (user and system) per step and the best wall time per step, in ns, as bash's
# `time` measures the process from its start to its end.
runner_ns() {
  local best_cpu="" best_wall="" times cpu wall message
  local message_file=build-bench/runner-message.txt
  for _ in 1 2 3 4 5; do
    times=$( { TIMEFORMAT='%3U %3S %3R'; time build-bench/veldan-run --max-steps 50000000 \
               bench/countdown.OBJ >/dev/null 2>"$message_file"; } 2>&1 ) || true
    message=$(cat "$message_file")
    if [ "$message" != "veldan-run: box 16, step 40001003: halt" ]; then
      echo "veldan-run did not run the count-down program: $message" >&2
      exit 1
    fi
    cpu=$(awk '{printf "%d", ($1 + $2) * 1e9}' <<<"$times")
    wall=$(awk '{printf "%d", $3 * 1e9}' <<<"$times")
    if [ -z "$best_cpu" ] || [ "$cpu" -lt "$best_cpu" ]; then best_cpu=$cpu; fi
    if [ -z "$best_wall" ] || [ "$wall" -lt "$best_wall" ]; then best_wall=$wall; fi
  done
  rm -f "$message_file"
  awk "BEGIN{printf \"%.2f %.2f\", $best_cpu / 40001003, $best_wall / 40001003}"
}

for round in $(seq "$rounds"); do
  bench=$(build-bench/bench/veldan_bench --benchmark_filter='Baseline|Core|Simulator|ExactPath|Runner' 2>/dev/null)
  baseline=$(awk '$1 == "BM_Baseline" {print $2}' <<<"$bench")
  # The live program three times over; the fastest counts, as for the benchmarks.
  live_ns=""
  for _ in 1 2 3; do
    run=$(build-bench/bench/veldan_e2e_timing --gtest_brief=1)
    ns=$(awk '$1 == "live" && $3 == "ns/step" {print $2}' <<<"$run")
    if [ -z "$live_ns" ] || awk "BEGIN{exit !($ns < $live_ns)}"; then live_ns=$ns; live=$run; fi
  done
  echo "== round $round: baseline $baseline ns/step"
  for entry in core:BM_Core simulator:BM_Simulator exact:BM_ExactPath run-path:BM_Runner \
               case:BM_RunnerCase; do
    path=${entry%%:*}
    ns=$(awk -v name="${entry#*:}" '$1 == name {print $2}' <<<"$bench")
    ratio=$(awk "BEGIN{printf \"%.2f\", $ns / $baseline}")
    note "$path" "$ratio"
    printf '   %-10s %8s ns/step  %5s x\n' "$path" "$ns" "$ratio"
  done
  ratio=$(awk "BEGIN{printf \"%.2f\", $live_ns / $baseline}")
  note live "$ratio"
  printf '   %-10s %8s ns/step  %5s x\n' live "$live_ns" "$ratio"
  runner=$(runner_ns)
  read -r runner_cpu runner_wall <<<"$runner"
  ratio=$(awk "BEGIN{printf \"%.2f\", $runner_cpu / $baseline}")
  note runner "$ratio"
  printf '   %-10s %8s ns/step  %5s x   (CPU time; wall %s ns/step)\n' runner "$runner_cpu" \
    "$ratio" "$runner_wall"
  grep -E '^(live terminal|idle):' <<<"$live" | sed 's/^/   /'
done

echo "== ratios to the baseline over $rounds rounds (least, greatest)"
for path in core simulator exact run-path case live runner; do
  printf '   %-10s %5s  %5s\n' "$path" "${low[$path]}" "${high[$path]}"
done
