#!/usr/bin/env bash
# Builds the optimised simulator and times the count-down program on a live terminal,
# next to the steps per second of the same program through the screen model alone.
set -euo pipefail
cd "$(dirname "$0")/.."
./setup.sh
cmake --workflow --preset release >/dev/null
build/bench/veldan_bench --benchmark_filter=ScreenModel
build/bench/veldan_e2e_timing --gtest_brief=1
