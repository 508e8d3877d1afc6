#!/usr/bin/env bash
# The network soak: fifteen scripted players on loopback join, play at full rate and leave, again and
# again, for SOAK_SECONDS (default 1800) against a server, in an optimised build without sanitizers.
# It prints the heap in use every ten seconds, the frames' times and the peak resident memory, and
# fails when the server is not idle at the end or the heap grew by over 1 MB after two minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${SOAK_BUILD_DIR:-build/soak}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKARNHOLM_TESTS=ON -DSKARNHOLM_SANITIZE=OFF \
  -DSKARNHOLM_BENCH=OFF >/dev/null
cmake --build "$build" --target net_tests -j "$(scripts/cores.sh)"

# The tests read their data relative to the folder under test.
cd net
SOAK_SECONDS=${SOAK_SECONDS:-1800} "../$build/net/net_tests" --gtest_filter='Soak.*' "$@" 2>&1 |
  grep -v '^netlib: dropped'
