#!/usr/bin/env bash
# The backend's C++ tests (text rules, service, commands, files, stand-in service, quarn-call) built with AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer in build-asan, then run; any finding fails its test.
# The window's tests are left to the normal build (GTK and WebKit under ASan mostly report
# themselves). Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/sanitizer-env.sh

CC=clang-14 CXX=clang++-14 cmake -S . -B build-asan -DQUARN_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$(nproc)" \
  --target text_tests service_tests commands_tests command_list_tests quarn_call_tests files_tests devservice_tests devservice_options_tests devservice_search_tests

for area in text service commands files devservice; do
  ctest --test-dir "build-asan/tests/$area" --output-on-failure -j"$(nproc)" "$@"
done
