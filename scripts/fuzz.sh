#!/usr/bin/env bash
# Runs each libFuzzer target of the sanitized test build (scripts/test-build.sh builds them there with
# clang) for FUZZ_SECONDS (default 15), one target per core at a time; fails, printing the end of each
# failing target's log, when any target fails. Corpora and logs are kept in build/test/fuzz-runs/.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found, fuzz targets skipped"
  exit 0
fi

seconds=${FUZZ_SECONDS:-15}
build=build/test
jobs=$(scripts/cores.sh)
scripts/test-build.sh fuzz_all >/dev/null
runs=$build/fuzz-runs
mkdir -p "$runs"

failures=$runs/failures
rm -rf "$failures"
mkdir -p "$failures"

# run_target <program>: one libFuzzer process for the whole time; a failure leaves its name behind.
run_target() {
  local target=$1 name corpus log seeds
  name=$(basename "$target")
  corpus=$runs/corpus/$name
  log=$runs/$name.log
  mkdir -p "$corpus"
  # Seed inputs live beside the code as <folder>/fuzz/seeds/<target name>/.
  mapfile -t seeds < <(find . -path ./build -prune -o -type d -path "*/fuzz/seeds/$name" -print)
  # Seeds the build generates (the content builder's small variants) live in $build/seeds/<target name>/.
  if [ -d "$build/seeds/$name" ]; then
    seeds+=("$build/seeds/$name")
  fi
  # A fixed seed keeps the runs repeatable from one machine run to the next; one input running over a
  # minute is a hang, reported as a failure.
  if "$target" -seed=1 -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -artifact_prefix="$runs/$name-" \
    "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    echo "fuzz: $name ran ${seconds}s clean"
  else
    echo "fuzz: $name FAILED"
    touch "$failures/$name"
  fi
}

mapfile -t targets < <(grep . "$build/fuzz_targets.txt")
echo "fuzz: ${#targets[@]} targets, ${seconds}s each, $jobs at a time"
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
wait

# print_report <log>: the error report from its first line, at most 60 lines of it and the line naming
# the saved input; the plain end of the log when it holds no report.
print_report() {
  local log=$1 start
  start=$(grep -n -m1 -E '^==[0-9]+== ?ERROR:|: runtime error: ' "$log" | cut -d: -f1 || true)
  if [ -z "$start" ]; then
    tail -50 "$log"
    return
  fi
  awk -v start="$start" 'NR >= start && (NR < start + 60 || /Test unit written to/)' "$log"
}

failed=0
for mark in "$failures"/*; do
  [ -e "$mark" ] || continue
  name=$(basename "$mark")
  echo "fuzz: $name failed; its report ($runs/$name.log):"
  print_report "$runs/$name.log"
  failed=1
done
exit "$failed"
