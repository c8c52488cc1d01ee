#!/usr/bin/env bash
# clang-tidy reports findings in a header only when .clang-tidy's HeaderFilterRegex matches its
# path, so a header the filter misses is never checked. Every header the project keeps, and every
# one the build writes for it, must match, by the absolute path clang-tidy sees; no header the
# build reads from outside the project (the compiler's dependency files list them) may match.
#   clang_tidy_headers_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1
build_dir=$2

filter=$(sed -n "s/^HeaderFilterRegex: '\(.*\)'$/\1/p" "$source_dir/.clang-tidy")
if [ -z "$filter" ]; then
  echo "FAIL: .clang-tidy names no HeaderFilterRegex on one line"
  exit 1
fi
failures=0
# expect WHAT MATCH|MISS: every path on standard input must match the filter, or miss it.
expect() {
  local wrong
  if [ "$2" = MATCH ]; then wrong=$(grep -Ev "$filter"); else wrong=$(grep -E "$filter"); fi
  if [ -n "$wrong" ]; then
    echo "FAIL: $1 the filter should ${2,,}:"
    echo "$wrong"
    failures=$((failures + 1))
  fi
}

git -C "$source_dir" ls-files '*.h' ':!tests/corpora' | sed "s|^|$source_dir/|" | expect "project headers" MATCH
generated=$(find "$build_dir/generated" -name '*.h')
if [ -z "$generated" ]; then
  echo "FAIL: the build wrote no headers under $build_dir/generated"
  failures=$((failures + 1))
fi
expect "the build's own headers" MATCH <<<"$generated"

foreign=$(find "$build_dir" -name '*.o.d' -exec cat {} + | tr ' \\' '\n\n' | grep '^/[^:]*$' |
  grep -v "^$source_dir/" | grep -v "^$build_dir/" | sort -u)
if [ -z "$foreign" ]; then
  echo "FAIL: no dependency files in $build_dir list a header from outside the project; build first"
  failures=$((failures + 1))
fi
expect "headers from outside the project" MISS <<<"$foreign"

((failures == 0)) || exit 1
echo "clang-tidy's header filter takes the project's headers and leaves the others"
