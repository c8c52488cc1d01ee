#!/usr/bin/env bash
# The wait setup.sh does before each apt-get, on lock files in a temporary folder held with flock:
# free locks pass at once and silently, a held lock is waited for with one line naming its holder
# until it is released, and a lock held past the limit ends the wait with one sentence.
#   package_lock_test.sh PACKAGE_LOCK_SCRIPT
set -uo pipefail
source "$1"

work=$(mktemp -d)
holders=()
trap 'kill "${holders[@]}" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# hold LOCK SECONDS: a background flock holds LOCK for SECONDS; `holder` is its process id. Returns
# once the lock is taken. Its output goes nowhere, so that a sleep it leaves behind keeps no pipe of
# the test runner open.
hold() {
  flock "$1" sleep "$2" >/dev/null 2>&1 &
  holder=$!
  holders+=("$holder")
  while flock -n "$1" true; do sleep 0.01; done
}

lock_a=$work/lock-frontend
lock_b=$work/lists-lock
other=$work/unrelated-lock
touch "$lock_a" "$lock_b" "$other"

echo "--- free locks, one of them missing, while an unrelated file is locked"
hold "$other" 30
wait_for_package_locks 5 "$lock_a" "$work/missing-lock" >"$work/out" 2>"$work/err"
rc=$?
((rc == 0)) || fail "free locks: status $rc"
[ ! -s "$work/out" ] || fail "free locks: said $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "free locks: complained $(cat "$work/err")"

echo "--- a lock released while waiting"
hold "$lock_b" 1
wait_for_package_locks 600 "$lock_a" "$lock_b" >"$work/out" 2>"$work/err"
rc=$?
((rc == 0)) || fail "released lock: status $rc"
flock -n "$lock_b" true || fail "released lock: the wait ended while the lock was still held"
[ "$(wc -l <"$work/out")" -eq 1 ] || fail "released lock: want one line, got: $(cat "$work/out")"
grep -q "flock (process $holder)" "$work/out" || fail "released lock: holder not named: $(cat "$work/out")"
grep -q "up to 10 minutes" "$work/out" || fail "released lock: limit not said: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "released lock: complained $(cat "$work/err")"

echo "--- a lock held past the limit"
hold "$lock_a" 30
started=$SECONDS
wait_for_package_locks 2 "$lock_a" "$lock_b" >"$work/out" 2>"$work/err"
rc=$?
((rc != 0)) || fail "held lock: the wait succeeded"
((SECONDS - started >= 2)) || fail "held lock: gave up after $((SECONDS - started)) s, before the limit"
[ "$(wc -l <"$work/out")" -eq 1 ] || fail "held lock: want one waiting line, got: $(cat "$work/out")"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "held lock: want one sentence, got: $(cat "$work/err")"
grep -q "still held by flock (process $holder) after 2 seconds" "$work/err" ||
  fail "held lock: sentence does not name the holder and the limit: $(cat "$work/err")"

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
