#!/usr/bin/env bash
# Installs what is missing, builds the release program, stages the run folder and starts the game there.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSKARNHOLM_TESTS=OFF -DSKARNHOLM_BENCH=OFF -DSKARNHOLM_STAGE_DIR="$root/build/stage" >/dev/null
cmake --build build/release --target skarnholm stage -j "$(scripts/cores.sh)"

cd build/stage
exec "$root/build/release/skel/skarnholm" "$@"
