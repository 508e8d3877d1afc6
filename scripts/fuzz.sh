#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short time (FUZZ_SECONDS, default 10).
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found, fuzz targets skipped"
  exit 0
fi

seconds=${FUZZ_SECONDS:-10}
build=${FUZZ_BUILD_DIR:-build/fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKARNHOLM_LINE_TABLES_ONLY=ON -DSKARNHOLM_FUZZ=ON -DSKARNHOLM_TESTS=OFF -DSKARNHOLM_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_all -j "$(scripts/cores.sh)"

while read -r target; do
  [ -n "$target" ] || continue
  name=$(basename "$target")
  corpus=$build/corpus/$name
  mkdir -p "$corpus"
  echo "fuzz: $name for ${seconds}s"
  # Seed inputs live beside the code as <folder>/fuzz/seeds/<target name>/.
  seeds=$(find . -path ./build -prune -o -type d -path "*/fuzz/seeds/$name" -print | head -1)
  # A fixed seed keeps the runs repeatable from one machine run to the next.
  "$target" -seed=1 -max_total_time="$seconds" -rss_limit_mb=2048 "$corpus" $seeds \
    >"$build/$name.log" 2>&1 || { tail -50 "$build/$name.log"; exit 1; }
done < "$build/fuzz_targets.txt"
