#!/usr/bin/env bash
# The include rule between folders, on one-file trees in a temporary folder: each case is a file,
# the folder it includes from, and whether the rule lets it through.
#   folder_arrows_test.sh FOLDER_ARROWS_SCRIPT
set -uo pipefail
script=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# file | include | allowed
cases=(
  "files/saver.cpp|service/http_client.h|yes"
  "shell/engine.cpp|commands/backend.h|yes"
  "shell/engine.cpp|tools/driver.h|yes"
  "devservice/routes.cpp|text/ascii_text.h|yes"
  "tests/service/client_test.cpp|devservice/routes.h|yes"
  "bench/bare_window/window.cpp|shell/engine_base.h|yes"
  "service/client.cpp|files/saver.h|no"
  "text/utf8.cpp|service/json.h|no"
  "commands/backend.cpp|shell/engine_base.h|no"
  "devservice/routes.cpp|service/json.h|no"
  "devservice/routes.cpp|commands/backend.h|no"
  "shell/engine.cpp|devservice/routes.h|no"
  "service/client.cpp|devservice/options.h|no"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r file include allowed <<<"$entry"
  tree=$work/tree
  rm -rf "$tree"
  mkdir -p "$tree/$(dirname "$file")"
  printf '#include <string>\n#include "%s"\n' "$include" >"$tree/$file"
  python3 "$script" --quiet "$tree" >"$work/out" 2>&1
  rc=$?
  if [ "$allowed" = yes ] && ((rc != 0)); then
    echo "FAIL: $file including $include was refused (status $rc): $(cat "$work/out")"
    failures=$((failures + 1))
  elif [ "$allowed" = no ] && ! { ((rc == 1)) && grep -q "$file:2: " "$work/out"; }; then
    echo "FAIL: $file including $include went through (status $rc): $(cat "$work/out")"
    failures=$((failures + 1))
  fi
done

((failures == 0)) && echo "all cases hold"
exit $((failures > 0))
