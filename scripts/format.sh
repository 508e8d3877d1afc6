#!/usr/bin/env bash
# Formats every C and C++ source of the tree in place with the project's .clang-format;
# with --check, changes nothing and fails, naming the files, when any is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c' '*.hpp' \
  | while read -r f; do [ -f "$f" ] && echo "$f"; done)
[ "${#files[@]}" -eq 0 ] && exit 0

jobs=$(scripts/cores.sh)
if [ "${1:-}" = "--check" ]; then
  # Many files to each clang-format run, several runs at once: one run per file cost most of the time.
  report=$(printf '%s\0' "${files[@]}" \
    | xargs -0 -P "$jobs" -n 32 clang-format --dry-run -Werror --ferror-limit=1 2>&1) && exit 0
  mapfile -t unformatted < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
    <<<"$report" | sort -u)
  if [ "${#unformatted[@]}" -eq 0 ]; then
    # clang-format failed for another reason than formatting: show why.
    echo "$report"
    exit 1
  fi
  printf 'not formatted: %s\n' "${unformatted[@]}"
  echo "run scripts/format.sh to format them"
  exit 1
fi

printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -n 16 clang-format -i
