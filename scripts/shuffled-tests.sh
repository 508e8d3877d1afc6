#!/usr/bin/env bash
# scripts/shuffled-tests.sh [SEED...]
# Runs every test program of the sanitized test build whole, once in its own order and once shuffled
# with each seed (default: 1 to 20, 15290 and three random ones), so that a test which leaves a
# process-wide object changed shows up as another test's failure. CI runs each suite in a process of
# its own, which hides such faults.
#
# Each run starts in the program's test folder with its test environment, display programs on a
# virtual X server of their own. A run that needs the host's network ports gets a network namespace of
# its own where the system allows one, and otherwise waits for the other such runs. SHUFFLED_JOBS runs
# go at a time (default: the usable cores), each for at most SHUFFLED_TIMEOUT seconds (default 3600).
# SHUFFLED_PROGRAMS and SHUFFLED_SKIP, extended regular expressions, keep only the programs whose names
# match the first and leave out those that match the second.
# It prints a line per failed run, whose output it keeps, and a summary; it fails when any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build=$root/build/test
jobs=${SHUFFLED_JOBS:-$(scripts/cores.sh)}
limit=${SHUFFLED_TIMEOUT:-3600}
if [ "$#" -gt 0 ]; then
  seeds=("$@")
else
  seeds=($(seq 1 20) 15290)
  for _ in 1 2 3; do
    seeds+=($(($(od -An -N4 -tu4 /dev/urandom | tr -d ' ') % 99999 + 1)))
  done
fi
for seed in "${seeds[@]}"; do
  # The test framework takes seeds 1 to 99999; 0 would mean the clock's.
  if ! [[ "$seed" =~ ^[1-9][0-9]*$ ]] || [ "$seed" -gt 99999 ]; then
    echo "usage: scripts/shuffled-tests.sh [SEED...]   (seeds from 1 to 99999)" >&2
    exit 2
  fi
done
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ && "$limit" =~ ^[1-9][0-9]*$ ]]; then
  echo "shuffled-tests: SHUFFLED_JOBS and SHUFFLED_TIMEOUT must be whole numbers above 0" >&2
  exit 2
fi

scripts/test-build.sh all

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Reading the tests writes each program's list of suites with its properties; the fixtures' setup
# tests (the generated content) run first, as CTest would run them.
ctest --test-dir "$build" -N >/dev/null
setups=$(grep -rh --include=CTestTestfile.cmake 'FIXTURES_SETUP' "$build" |
  sed -n 's/^set_tests_properties(\[=\[\([^]]*\)\]=\].*/\1/p' | paste -sd '|')
if [ -n "$setups" ]; then
  ctest --test-dir "$build" -R "^($setups)\$" --output-on-failure >/dev/null
fi

work=$(mktemp -d -t shuffled-tests.XXXXXX)
trap 'rm -rf "$work/lists" "$work/locks"; rmdir "$work" 2>/dev/null || true' EXIT
mkdir "$work/lists" "$work/locks"

own_network=0
if unshare -rn sh -c 'ip link set lo up' 2>/dev/null; then
  own_network=1
fi

# One value of the properties the suites' list gives the program's first suite.
property() {
  sed -n "s/^set_tests_properties(.* PROPERTIES $2 \[==\[\(.*\)\]==\])\$/\1/p" "$1" | head -n 1
}

# One line per program: program, folder, environment, labels, locks ("-" for none).
find "$build" -name '*_suites.cmake' | sort | while read -r suites; do
  program=$(sed -n 's/^add_test(.* \[==\[\([^]]*\)\]==\] \[==\[--gtest_filter=.*/\1/p' "$suites" | head -n 1)
  name=$(basename "$program")
  if ! [[ "$name" =~ ${SHUFFLED_PROGRAMS:-.} ]] || [[ -n "${SHUFFLED_SKIP:-}" && "$name" =~ $SHUFFLED_SKIP ]]; then
    continue
  fi
  folder=$(property "$suites" WORKING_DIRECTORY)
  environment=$(property "$suites" ENVIRONMENT)
  labels=$(property "$suites" LABELS)
  locks=$(property "$suites" RESOURCE_LOCK)
  # A program that CTest starts in a network namespace of its own binds sockets as one holding the lock does.
  if grep -q '\[==\[own-network\]==\]' "$suites"; then
    locks="${locks:+$locks;}network_ports"
  fi
  printf '%s\t%s\t%s\t%s\t%s\n' "$program" "$folder" "${environment:--}" "${labels:--}" "${locks:--}"
done >"$work/lists/programs"
# Every program once in its own order first, then every program with each seed in turn, so that a run
# cut short has covered every program alike.
for seed in - "${seeds[@]}"; do
  sed "s/\$/\t$seed/" "$work/lists/programs"
done >"$work/lists/runs"

run() {
  local program=$1 folder=$2 environment=$3 labels=$4 locks=$5 seed=$6
  local name order output code=0 variables=()
  name=$(basename "$program")
  local command=(timeout "$limit" "$program")
  if [ "$seed" = - ]; then
    order="in its own order"
    output=$work/$name-own-order.txt
  else
    order="shuffled with seed $seed"
    output=$work/$name-seed-$seed.txt
    command+=(--gtest_shuffle "--gtest_random_seed=$seed")
  fi
  [ "$environment" != - ] && IFS=';' read -ra variables <<<"$environment"
  command=(env "${variables[@]}" "${command[@]}")
  if [[ ";$labels;" == *";display;"* ]]; then
    command=(xvfb-run -a "${command[@]}")
  else
    command=(env -u DISPLAY "${command[@]}")
  fi
  # Its own namespace gives the run its own loopback ports; without one, runs needing the ports take
  # turns. A display run's own X server already keeps its pointer apart.
  if [[ ";$locks;" == *";network_ports;"* ]]; then
    if [ "$own_network" = 1 ]; then
      command=(unshare -rn sh -c 'ip link set lo up && exec "$@"' run "${command[@]}")
    else
      command=(flock "$work/locks/network_ports" "${command[@]}")
    fi
  fi
  (cd "$folder" && "${command[@]}") >"$output" 2>&1 || code=$?
  if [ "$code" -eq 0 ]; then
    rm -f "$output"
  else
    echo "$name $order: failed (exit code $code); see $output"
  fi
}
export -f run
export work limit own_network

total=$(wc -l <"$work/lists/runs")
tr '\t' '\n' <"$work/lists/runs" | xargs -d '\n' -n 6 -P "$jobs" bash -c 'run "$@"' run | tee "$work/lists/failed" || true
failed=$(wc -l <"$work/lists/failed")
echo "runs $total: failed $failed"
[ "$failed" -eq 0 ]
