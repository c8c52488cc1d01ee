#!/usr/bin/env bash
# Fails fast on style drift: C++ and front-end files that are not formatted (scripts/format.sh
# fixes them) and ESLint findings. scripts/test.sh runs it before building; clang-tidy runs after
# the build (scripts/check_tidy.sh) because it needs the build's compile commands.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/style_files.sh
lint_tools

status=0
if ! cpp_files | xargs -r clang-format --dry-run -Werror 2>/tmp/quarn-clang-format.$$; then
  grep -E '^[^ ].*: error:' /tmp/quarn-clang-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted (clang-format): /' >&2
  status=1
fi
rm -f /tmp/quarn-clang-format.$$
if ! web_files | xargs -r frontend/lint/node_modules/.bin/prettier --log-level warn --check; then
  echo "not formatted (prettier): the files above" >&2
  status=1
fi
((status == 0)) || echo "Run bash scripts/format.sh to format them." >&2
(cd frontend && lint/node_modules/.bin/eslint --config lint/eslint.config.js --max-warnings 0 .) || status=1
exit $status
