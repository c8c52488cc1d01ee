#!/usr/bin/env bash
# clang-tidy (.clang-tidy) on the C++ files a change touches: every .cpp file changed since the
# branch left main (or, without a main branch, in the last commit), plus the files of uncommitted
# changes. A full run takes about 20 CPU minutes, too long for every CI run; `--all` checks every
# file. Needs a configured build folder (compile_commands.json), by default build/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}

if [ "${1:-}" = --all ]; then
  mapfile -t files < <(git ls-files '*.cpp' ':!tests/corpora')
else
  base=$(git merge-base HEAD main 2>/dev/null || git rev-parse -q --verify HEAD~1 || true)
  mapfile -t files < <({ [ -n "$base" ] && git diff --name-only "$base" -- '*.cpp'; git diff --name-only HEAD -- '*.cpp'; } |
    sort -u | while read -r f; do [ -f "$f" ] && echo "$f"; done)
fi
((${#files[@]})) || { echo "clang-tidy: no changed C++ file to check"; exit 0; }
echo "clang-tidy: ${#files[@]} file(s)"
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "${files[@]/#/$PWD/}" >/tmp/quarn-clang-tidy.$$ 2>&1 || {
  grep -E 'warning:|error:' -A3 /tmp/quarn-clang-tidy.$$ >&2
  rm -f /tmp/quarn-clang-tidy.$$
  exit 1
}
rm -f /tmp/quarn-clang-tidy.$$
