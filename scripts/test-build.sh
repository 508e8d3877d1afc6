#!/usr/bin/env bash
# scripts/test-build.sh [TARGET...]
# Configures build/test, the one sanitized build that the test programs and the fuzz targets share, and
# builds the targets named (default: everything, the fuzz targets and their generated seeds included).
# clang builds it, with AddressSanitizer, UndefinedBehaviorSanitizer and the fuzzers' coverage in every
# library; where clang is missing, g++ builds the test programs alone.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/test
compilers=()
fuzz=OFF
if command -v clang++ >/dev/null; then
  compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
  fuzz=ON
fi
cmake -S . -B "$build" -G Ninja "${compilers[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARNHOLM_LINE_TABLES_ONLY=ON \
  -DSKARNHOLM_UNITY_TESTS=ON -DSKARNHOLM_SANITIZE=ON -DSKARNHOLM_FUZZ="$fuzz" -DSKARNHOLM_TESTS=ON \
  -DSKARNHOLM_BENCH=OFF -DSKARNHOLM_STAGE_DIR="$PWD/build/stage" >/dev/null

targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  targets=(all)
  [ "$fuzz" = ON ] && targets+=(fuzz_all)
fi
cmake --build "$build" -j "$(scripts/cores.sh)" --target "${targets[@]}"
