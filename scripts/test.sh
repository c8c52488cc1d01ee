#!/usr/bin/env bash
# Sets up the machine, builds everything with warnings as errors and runs every test. For a quick
# loop while working, scripts/check.sh runs style, the build and the unit tests only.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# Style first, so drift fails fast: formatting and ESLint before the build, the folders' include
# rule, clang-tidy on the changed C++ files once the build's compile commands exist.
bash scripts/check_style.sh
python3 scripts/folder_arrows.py

cmake -S . -B build -DQUARN_WERROR=ON
cmake --build build -j"$(nproc)"
# A build right after a build has nothing to do. Anything it does (configuring again, a step
# whose output is never written) would also happen while the tests run the programs.
again=$(cmake --build build -j"$(nproc)" 2>&1 | grep -v 'Built target' || true)
[ -z "$again" ] || { printf 'A second build was not empty:\n%s\n' "$again" >&2; exit 1; }
bash scripts/check_tidy.sh

# The Debian package, made before the tests start: its test checks what was built, and no test
# builds the tree that the others are running.
rm -rf build/package
cpack --config build/CPackConfig.cmake -B build/package >build/package.log 2>&1 || { cat build/package.log; exit 1; }

ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
# Every benchmark suite once in a short form (about 20 s), so that none stops working unnoticed.
bench/run --quick

# The Windows build, cross-compiled and tested under Wine; it takes its host tools and the stand-in
# service from the Linux build above.
bash scripts/build-windows.sh

# Then the backend's tests under the sanitizers, and a bounded fuzzing run (each in a folder of its own).
bash scripts/sanitize.sh
bash scripts/fuzz.sh
