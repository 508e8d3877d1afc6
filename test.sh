#!/usr/bin/env bash
# Installs what is missing, builds the sanitized test build, runs every fuzz target briefly and every
# test; fails when any fails.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

# CI refuses an unformatted tree; say so here first, with the fix, and go on testing.
scripts/format.sh --check || echo "test: the tree is not formatted; CI will fail until scripts/format.sh is run"

jobs=$(scripts/cores.sh)
# The benchmarks are built and run by scripts/bench.sh, in an optimised build of their own.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARNHOLM_LINE_TABLES_ONLY=ON -DSKARNHOLM_UNITY_TESTS=ON \
  -DSKARNHOLM_SANITIZE=ON -DSKARNHOLM_TESTS=ON -DSKARNHOLM_BENCH=OFF \
  -DSKARNHOLM_STAGE_DIR="$PWD/build/stage" >/dev/null
cmake --build build/test -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Every stage runs even when one before it failed, so that one run reports every failure.
failed=()

# Short fuzz runs of every fuzz target, when clang can build them.
scripts/fuzz.sh || failed+=("fuzz runs")

# Tests that open a real window run under a virtual X server; the rest run without a display.
xvfb-run -a ctest --test-dir build/test -L display --output-on-failure -j 2 || failed+=("display tests")
env -u DISPLAY ctest --test-dir build/test -LE display --output-on-failure -j "$jobs" || failed+=("tests")

if [ "${#failed[@]}" -ne 0 ]; then
  echo "test: failed: ${failed[*]}"
  exit 1
fi
