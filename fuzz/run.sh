#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UBSan) in build-fuzz/ and
# runs them, each for a bounded time.
#
#   fuzz/run.sh                     every target, 60 seconds each
#   fuzz/run.sh TARGET [SECONDS]    one target: program_reader, key_stream, run_drawing,
#                                   assembler or case_file
#   fuzz/run.sh --build             only build them
#
# A run starts from a copy of the seed corpus in fuzz/corpus/TARGET (the committed corpus
# is never changed) and ends with libFuzzer's summary. On a crash it exits non-zero and
# leaves the input that caused it under build-fuzz/artifacts/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(program_reader key_stream run_drawing assembler case_file)
default_seconds=60

work=
trap '[ -z "$work" ] || rm -rf "$work"' EXIT
trap 'exit 143' INT TERM

usage() {
  echo "usage: fuzz/run.sh [--build | TARGET [SECONDS]]   TARGET: ${targets[*]}" >&2
  exit 2
}

build() {
  # Configuring each time keeps an existing build-fuzz/ on the settings of the preset.
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz
}

# The most bytes an input may have: a program file of 100 numbers is 600 bytes, and a
# few hundred keys type, run, save and load several programs; a source of a few dozen
# lines, or two bytes a box for the assembler; a case file of a few dozen cases.
max_len() {
  case "$1" in
    program_reader) echo 4096 ;;
    key_stream) echo 1024 ;;
    run_drawing) echo 512 ;;
    assembler) echo 4096 ;;
    case_file) echo 4096 ;;
  esac
}

run() {
  local target=$1 seconds=$2
  local binary=build-fuzz/fuzz/${target}_fuzz
  local artifacts=build-fuzz/artifacts/$target
  # The work directory holds the corpus and, as $TMPDIR, the scratch directory of Save and
  # Load: in memory when /dev/shm allows, as Save syncs every file it writes.
  local shm=/dev/shm
  [ -d "$shm" ] && [ -w "$shm" ] || shm=${TMPDIR:-/tmp}
  work=$(mktemp -d -p "$shm" veldan-fuzz.XXXXXX)
  mkdir -p "$artifacts" "$work/corpus"
  cp fuzz/corpus/"$target"/* "$work/corpus/"

  echo "== $target: ${seconds} s"
  local status=0
  TMPDIR=$work "$binary" -max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout=20 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$work/corpus" \
    >"$work/log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 80 "$work/log"
    echo "== $target: FAILED (exit $status); the input is in $artifacts/" >&2
    return "$status"
  fi
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' \
    "$work/log" || true
  rm -rf "$work"
  work=
}

case "${1:-}" in
  --build)
    [ $# -eq 1 ] || usage
    build
    ;;
  "")
    build
    for target in "${targets[@]}"; do run "$target" "$default_seconds"; done
    ;;
  program_reader | key_stream | run_drawing | assembler | case_file)
    [ $# -le 2 ] || usage
    seconds=${2:-$default_seconds}
    [[ "$seconds" =~ ^[1-9][0-9]*$ ]] || usage
    build
    run "$1" "$seconds"
    ;;
  *)
    usage
    ;;
esac
