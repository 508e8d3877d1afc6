#!/usr/bin/env bash
# scripts/loaded-tests.sh [COPIES] [ROUNDS] [CTEST ARGUMENTS...]
# Runs the network suites of the sanitized test build (default: ctest -L network) in COPIES runs at once
# (default 4), ROUNDS times over (default 10), each run under a virtual X server of its own, so that the
# suites that bound a time or a rate are seen to hold on a loaded machine; start it under taskset to
# load a given number of cores, e.g. `taskset -c 0,1 scripts/loaded-tests.sh`. The suites run each in a
# network namespace of its own (see cmake/Skarnholm.cmake), so copies never meet each other's ports.
# It builds nothing: run ./test.sh or scripts/test-build.sh first. It prints a line per failed run,
# whose output it keeps, and a summary; it fails when any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."

copies=${1:-4}
rounds=${2:-10}
shift $(($# < 2 ? $# : 2))
filter=("$@")
[ "${#filter[@]}" -eq 0 ] && filter=(-L network)
if ! [[ "$copies" =~ ^[1-9][0-9]*$ && "$rounds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/loaded-tests.sh [COPIES] [ROUNDS] [CTEST ARGUMENTS...]" >&2
  exit 2
fi
# Reading the tests writes each program's list of suites, with the command that starts them.
ctest --test-dir build/test -N >/dev/null
if ! grep -rqs 'own-network' build/test --include='*_suites.cmake'; then
  echo "loaded-tests: the suites do not run in network namespaces of their own here; copies would meet" >&2
  exit 2
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The suites ctest lists under "The following tests FAILED:", each on a line of its own indented with a
# tab and spaces ("<tab> 12 - net_tests_HostileClient (Failed)"), joined by commas.
failed_suites() {
  sed -n '/^The following tests FAILED:/,$p' "$1" | sed -nE 's/^[[:space:]]+[0-9]+ - (.*)$/\1/p' | paste -sd ',' |
    sed 's/,/, /g'
}

work=$(mktemp -d -t loaded-tests.XXXXXX)
failed=0
for round in $(seq 1 "$rounds"); do
  pids=()
  for copy in $(seq 1 "$copies"); do
    xvfb-run -a ctest --test-dir build/test "${filter[@]}" --output-on-failure >"$work/round-$round-copy-$copy.txt" 2>&1 &
    pids+=($!)
  done
  for copy in $(seq 1 "$copies"); do
    output=$work/round-$round-copy-$copy.txt
    if wait "${pids[$((copy - 1))]}"; then
      rm -f "$output"
    else
      failed=$((failed + 1))
      echo "round $round, copy $copy: failed: $(failed_suites "$output")"
      echo "  see $output"
    fi
  done
done
echo "runs $((copies * rounds)): failed $failed"
[ "$failed" -eq 0 ] && rmdir "$work" 2>/dev/null
[ "$failed" -eq 0 ]
