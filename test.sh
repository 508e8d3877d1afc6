#!/usr/bin/env bash
# Installs what is missing, builds the sanitized test build (the fuzz targets are part of it), runs every
# fuzz target briefly and every test; fails when any fails. Says how long each stage took.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

# CI refuses an unformatted tree; say so here first, with the fix, and go on testing.
scripts/format.sh --check || echo "test: the tree is not formatted; CI will fail until scripts/format.sh is run"

stage_started=$SECONDS
# stage_done <stage>: says how long the stage took and starts the clock for the next.
stage_done() {
  echo "test: $1 took $((SECONDS - stage_started)) s"
  stage_started=$SECONDS
}

# CI starts from nothing: a compiler cache could only cost it the time it takes to fill.
if [ "${CI:-}" = true ]; then
  export CCACHE_DISABLE=1
fi
# The benchmarks are built and run by scripts/bench.sh, in an optimised build of their own.
scripts/test-build.sh
stage_done "the build"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Every stage runs even when one before it failed, so that one run reports every failure.
failed=()

# Short fuzz runs of every fuzz target, when clang can build them.
scripts/fuzz.sh || failed+=("fuzz runs")
stage_done "the fuzz runs"

# One run of every test under a virtual X server: the tests that open a real window use it, the rest
# run without a display (their tests unset it).
xvfb-run -a ctest --test-dir build/test --output-on-failure -j "$(scripts/cores.sh)" || failed+=("tests")
stage_done "the tests"

if [ "${#failed[@]}" -ne 0 ]; then
  echo "test: failed: ${failed[*]}"
  exit 1
fi
