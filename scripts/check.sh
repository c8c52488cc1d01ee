#!/usr/bin/env bash
# The quick loop while working: style, the include rule between folders, the Linux build and the
# unit-labelled tests, in a few minutes. It installs nothing and leaves out the window, Chromium,
# the package, the Windows build, the sanitizers and fuzzing: scripts/test.sh runs everything.
# Extra arguments go to ctest (for example -R SaveDownload).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/check_style.sh
python3 scripts/folder_arrows.py
cmake -S . -B build -DQUARN_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)" -L '^unit$' "$@"
