#!/usr/bin/env bash
# Formats every C and C++ source of the tree in place with the project's .clang-format;
# with --check, changes nothing and fails, naming the files, when any is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c' '*.hpp' \
  | while read -r f; do [ -f "$f" ] && echo "$f"; done)
[ "${#files[@]}" -eq 0 ] && exit 0

if [ "${1:-}" = "--check" ]; then
  unformatted=()
  for f in "${files[@]}"; do
    clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
  done
  if [ "${#unformatted[@]}" -ne 0 ]; then
    printf 'not formatted: %s\n' "${unformatted[@]}"
    echo "run scripts/format.sh to format them"
    exit 1
  fi
  exit 0
fi

printf '%s\0' "${files[@]}" | xargs -0 -P "$(scripts/cores.sh)" -n 16 clang-format -i
