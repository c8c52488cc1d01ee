#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) in build-fuzz, replays their committed seed corpora, then
# fuzzes each for QUARN_FUZZ_SECONDS (20 by default). New inputs collect in build-fuzz/corpus/,
# failing ones in build-fuzz/findings/. See tests/fuzz/README.md for long runs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/sanitizer-env.sh
seconds="${QUARN_FUZZ_SECONDS:-20}"
targets=(dispatch decode file_name raw_answer url_rules user_dirs)
# Longest inputs per target, beyond libFuzzer's default of its largest seed: the raw answer's heads,
# compressed and chunked bodies, and the dispatcher's sequences of calls.
declare -A max_len=([raw_answer]=131072 [dispatch]=16384)

CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DQUARN_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/%/_fuzz}"
ctest --test-dir build-fuzz/tests/fuzz --output-on-failure

mkdir -p build-fuzz/findings
for target in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$target"
  options=()
  [[ -f "tests/fuzz/$target.dict" ]] && options+=("-dict=tests/fuzz/$target.dict")
  [[ -n "${max_len[$target]:-}" ]] && options+=("-max_len=${max_len[$target]}")
  log="build-fuzz/findings/$target.log"
  if ! "build-fuzz/bin/${target}_fuzz" "${options[@]}" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/findings/$target-" "build-fuzz/corpus/$target" "tests/fuzz/corpus/$target" \
      >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz target $target failed: the input is in build-fuzz/findings/ (replay: build-fuzz/bin/${target}_fuzz FILE)"
    exit 1
  fi
  runs="$(sed -n 's/^stat::number_of_executed_units: //p' "$log")"
  coverage="$(grep -Eo 'DONE +cov: [0-9]+ ft: [0-9]+' "$log" | sed 's/DONE *//')"
  slowest="$(sed -n 's/^stat::slowest_unit_time_sec: //p' "$log")"
  echo "$target: $runs runs in $seconds s, $coverage, slowest input ${slowest} s"
done
