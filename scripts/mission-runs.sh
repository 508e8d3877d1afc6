#!/usr/bin/env bash
# scripts/mission-runs.sh [GAMES] [MINUTES]   (defaults 4 and 20)
# Plays the staged sample level GAMES times with no player input, each game with a random seed in a
# process of its own, four at a time, in the release tree on the null video and sound back ends, at
# full speed on fixed frames of 1/60 s (MISSION_HITCHES=1 makes every 50th frame 0.4 s long), until
# the level ends or MINUTES of play have passed. It prints one line per game and a summary:
#
#     seed S: won|lost|no end after T s; outside N; stuck T s; unnamed K
#     games G: ended E; won W; lost L; outside O
#
# "outside" counts cars found beyond the terrain's edge, "stuck" is the longest time in which all of a
# car's positions lay within 10 units of one spot (their bounding box's diagonal at most 20) while it
# was not parked on purpose (a car holding a building, the Korvath stopped by its crew), "unnamed"
# counts bots named "NoNameAI". Every game's run folder, with its output, stays in one folder while the
# run lasts; a game that fails, by its exit code, its missing line or a solver or physics error line in
# its error output, says so and keeps its folder after the run. The games run without a display and
# with the game's message boxes off, so that a fatal error ends its game rather than waiting on a
# window. The run exits 1 unless every game ended, won or lost, within its time, with no car found
# outside.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

games=${1:-4}
minutes=${2:-20}
hitches=0
[ "${MISSION_HITCHES:-0}" = 1 ] && hitches=1
# The program refuses no minutes of play, so a run of them would wait at the menu for ever.
if ! [[ "$games" =~ ^[1-9][0-9]*$ && "$minutes" =~ ^[0-9]+([.][0-9]+)?$ && "$minutes" =~ [1-9] ]]; then
  echo "usage: scripts/mission-runs.sh [GAMES] [MINUTES]" >&2
  exit 2
fi

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSKARNHOLM_TESTS=OFF -DSKARNHOLM_BENCH=OFF -DSKARNHOLM_STAGE_DIR="$root/build/stage" >/dev/null
# The build's lines only when it fails.
if ! built=$(cmake --build build/release --target skarnholm stage -j "$(scripts/cores.sh)" 2>&1); then
  echo "$built" >&2
  exit 1
fi

program=$root/build/release/skel/skarnholm
stage=$root/build/stage
results=$(mktemp -d)
runs=$(mktemp -d -t mission-runs.XXXXXX)
echo "the games' run folders are in $runs while the run lasts" >&2
# Only the folders of games that passed go at the end; a failed or unfinished game's stays.
trap 'rm -rf "$results"; for done in "$runs"/*/passed; do [ -e "$done" ] && rm -rf "$(dirname "$done")"; done; rmdir "$runs" 2>/dev/null || true' EXIT

# What the physics reports when the world step's solver or one of its checks fails.
solver_errors='Physics (message|error)|LCP'

# One game in a run folder of its own: the staged scripts with the default settings, the staged data.
play() {
  local game=$1 seed=$2 folder
  folder=$runs/game$game-seed$seed
  mkdir "$folder"
  cp -r "$stage/scripts" "$folder/scripts"
  cp "$stage/scripts/DefaultConfig.lua" "$folder/scripts/UserConfig.lua"
  cp "$stage/scripts/DefaultKeyBindings.lua" "$folder/scripts/UserKeyBindings.lua"
  ln -s "$stage/data" "$folder/data"
  local code=0
  (cd "$folder" && env -u DISPLAY -u WAYLAND_DISPLAY SKARNHOLM_NO_MESSAGE_BOX=1 \
    SKARNHOLM_VIDEO=null SKARNHOLM_SOUND=null "$program" "-missionrun=$seed,$minutes,$hitches" \
    >"$folder/output.txt" 2>"$folder/errors.txt") || code=$?
  local line solver
  line=$(grep -m 1 "^seed $seed: " "$folder/output.txt" || true)
  solver=$(grep -m 1 -E "$solver_errors" "$folder/errors.txt" || true)
  if [ "$code" -eq 0 ] && [[ "$line" == *"; unnamed "* ]] && [ -z "$solver" ]; then
    echo "$line"
    touch "$folder/passed"
  else
    echo "seed $seed: failed (exit code $code${line:+, \"$line\"}${solver:+, \"$solver\"}); see $folder"
  fi
}

for ((game = 0; game < games; ++game)); do
  seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
  play "$game" "$seed" | tee "$results/$game" &
  while [ "$(jobs -rp | wc -l)" -ge 4 ]; do
    wait -n
  done
done
wait

cat "$results"/* | awk -v games="$games" '
  / after / && ($3 == "won" || $3 == "lost") { ended++; outcome[$3]++ }
  / outside / { for (i = 1; i < NF; i++) if ($i == "outside") { n = $(i + 1); sub(";", "", n); outside += n } }
  END {
    printf "games %d: ended %d; won %d; lost %d; outside %d\n", games, ended, outcome["won"], outcome["lost"], outside
    exit ended == games && outside == 0 ? 0 : 1
  }'
