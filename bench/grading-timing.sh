#!/usr/bin/env bash
# Times veldan-run --check on a course's worth of work: 1,000 submissions (program files
# of "sum until zero", right and wrong) against 10 cases, 30 of the submissions looping
# until the step limit of every case (10,000,000 steps each: 3,000,000,000 steps in all),
# with --jobs 1 and --jobs 2, and checks that both give the same report, byte for byte.
#
#   bench/grading-timing.sh [ROUNDS]     (2 rounds unless told)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-2}
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: bench/grading-timing.sh [ROUNDS]" >&2; exit 2; }

cmake --workflow --preset bench >/dev/null
run=$PWD/build-bench/veldan-run
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sum until zero: BEQ ends the loop at the zero (right), or BMI at a negative number
# only (wrong); and JMP 00, which never ends.
program() {  # WORDS...: a program file of those words and 0s after them
  local k
  for ((k = 1; k <= 100; ++k)); do
    if [ $# -gt 0 ]; then printf '%4d\r\n' "$1"; shift; else printf '   0\r\n'; fi
  done
}
mkdir "$work/class"
program 130 330 1007 531 431 700 0 231 0 > "$work/right.OBJ"
program 130 330 907 531 431 700 0 231 0 > "$work/wrong.OBJ"
program 700 > "$work/loop.OBJ"
loops=0
for ((k = 0; k < 1000; ++k)); do
  if ((k % 33 == 5 && loops < 30)); then
    kind=loop
    loops=$((loops + 1))
  elif ((k % 3 == 0)); then
    kind=wrong
  else
    kind=right
  fi
  cp "$work/$kind.OBJ" "$work/class/$(printf 's%04d' "$k").OBJ"
done
echo "== 1000 submissions, $loops of them looping, 10 cases"
for ((c = 0; c < 10; ++c)); do
  numbers=$(seq -s ' ' $((c + 1)) $((c + 5)))
  echo "case sum $c"
  echo "input $numbers 0"
  echo "output $(( (c + 1 + c + 5) * 5 / 2 ))"
done > "$work/ten.cases"

for round in $(seq "$rounds"); do
  for jobs in 1 2; do
    TIMEFORMAT="round $round, --jobs $jobs: %3R s wall, %3U s user, %3S s system"
    time "$run" --check "$work/ten.cases" --jobs "$jobs" "$work/class" > "$work/out$jobs.txt" 2>/dev/null || true
  done
  cmp -s "$work/out1.txt" "$work/out2.txt" || { echo "the reports of --jobs 1 and 2 differ" >&2; exit 1; }
done
tail -n 1 "$work/out1.txt"
