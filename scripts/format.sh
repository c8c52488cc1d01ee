#!/usr/bin/env bash
# Rewrites every tracked source file in the project's style: clang-format for C++, Prettier for the
# front end, scripts and JSON. scripts/check_style.sh fails on whatever this would change.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/style_files.sh
lint_tools
cpp_files | xargs -r clang-format -i
web_files | xargs -r frontend/lint/node_modules/.bin/prettier --log-level warn --write
