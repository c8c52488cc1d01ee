#!/usr/bin/env bash
# Sets up the machine, builds everything, starts the stand-in service and opens the program against it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build
cmake --build build -j"$(nproc)"
exec bash scripts/launch.sh "$@"
