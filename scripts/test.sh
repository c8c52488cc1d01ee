#!/usr/bin/env bash
# Sets up the machine, builds everything with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# Style first, so drift fails fast: formatting and ESLint before the build, clang-tidy on the
# changed C++ files once the build's compile commands exist.
bash scripts/check_style.sh

cmake -S . -B build -DQUARN_WERROR=ON
cmake --build build -j"$(nproc)"
bash scripts/check_tidy.sh
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
# Every benchmark suite once in a short form (about 20 s), so that none stops working unnoticed.
bench/run --quick

# The Windows build, cross-compiled and tested under Wine; it takes its host tools and the stand-in
# service from the Linux build above.
bash scripts/build-windows.sh

# Then the backend's tests under the sanitizers, and a bounded fuzzing run (each in a folder of its own).
bash scripts/sanitize.sh
bash scripts/fuzz.sh
