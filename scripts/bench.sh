#!/usr/bin/env bash
# Installs what is missing, builds every benchmark in an optimised build of its own and runs them;
# arguments go to each benchmark program (e.g. --benchmark_filter=Chunk).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=${BENCH_BUILD_DIR:-build/bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSKARNHOLM_TESTS=OFF -DSKARNHOLM_BENCH=ON >/dev/null
cmake --build "$build" --target bench -j "$(scripts/cores.sh)"

while read -r program; do
  [ -n "$program" ] || continue
  echo "bench: $(basename "$program")"
  "$program" "$@"
done < "$build/bench_programs.txt"
