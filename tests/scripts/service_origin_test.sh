#!/usr/bin/env bash
# The service origin's rule, configured for real in a small project that includes only the rule's
# module: the origin derived from the port follows a later port, an origin given explicitly stays,
# plain http is refused off loopback, and a build pointed at a Linux build (the Windows build) takes
# that build's port and origin, also when only the Linux build is reconfigured.
#   service_origin_test.sh SERVICE_ORIGIN_MODULE
set -uo pipefail
module=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
case_number=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

mkdir "$work/project"
cat >"$work/project/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(service_origin_rule NONE)
include($module)
EOF

# configure BUILD OPTIONS...: one configure of the project into BUILD; its output goes to BUILD.log.
configure() {
  local build=$1
  shift
  cmake -S "$work/project" -B "$build" "$@" >>"$build.log" 2>&1
}
# cached BUILD NAME: the value of NAME in BUILD's cache.
cached() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

echo "--- configures of one build, one after the other"
# name | the origin after the last step, or "refused" when that step must fail | the steps'
# options, the steps separated by " ; "
cases=(
  "the default|http://127.0.0.1:8787|"
  "a port at the first configure|http://127.0.0.1:9000|-DQUARN_DEVSERVICE_PORT=9000"
  "a later port|http://127.0.0.1:9100|-DQUARN_DEVSERVICE_PORT=9000 ; -DQUARN_DEVSERVICE_PORT=9100"
  "a port, then the default port again|http://127.0.0.1:8787|-DQUARN_DEVSERVICE_PORT=9000 ; -DQUARN_DEVSERVICE_PORT=8787"
  "a reconfigure that names nothing|http://127.0.0.1:9000|-DQUARN_DEVSERVICE_PORT=9000 ; "
  "an https origin, then a port|https://service.example|-DQUARN_SERVICE_ORIGIN=https://service.example ; -DQUARN_DEVSERVICE_PORT=9100"
  "a loopback origin, then a port|http://localhost:7000|-DQUARN_SERVICE_ORIGIN=http://localhost:7000 ; -DQUARN_DEVSERVICE_PORT=9100"
  "a port, an origin, another port|https://service.example|-DQUARN_DEVSERVICE_PORT=9000 ; -DQUARN_SERVICE_ORIGIN=https://service.example ; -DQUARN_DEVSERVICE_PORT=9100"
  "an origin and a port together|https://service.example|-DQUARN_DEVSERVICE_PORT=9000 -DQUARN_SERVICE_ORIGIN=https://service.example"
  "an origin removed again|http://127.0.0.1:9100|-DQUARN_SERVICE_ORIGIN=https://service.example ; -UQUARN_SERVICE_ORIGIN -DQUARN_DEVSERVICE_PORT=9100"
  "an origin emptied again|http://127.0.0.1:9100|-DQUARN_SERVICE_ORIGIN=https://service.example ; -DQUARN_SERVICE_ORIGIN= ; -DQUARN_DEVSERVICE_PORT=9100"
  "plain http off loopback|refused|-DQUARN_SERVICE_ORIGIN=http://service.example"
  "an origin with a path|refused|-DQUARN_SERVICE_ORIGIN=https://service.example/api"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name want steps <<<"$entry"
  build=$work/build-$((++case_number))
  IFS=';' read -ra step_list <<<"$steps"
  [ ${#step_list[@]} -gt 0 ] || step_list=("")
  ok=1
  for step in "${step_list[@]}"; do
    read -ra options <<<"$step"
    configure "$build" "${options[@]}" || { ok=0; break; }
  done
  if [ "$want" = refused ]; then
    ((ok == 0)) || fail "$name: configured with origin $(cached "$build" QUARN_SERVICE_ORIGIN)"
  elif ((ok == 0)); then
    fail "$name: a configure failed: $(tail -3 "$build.log")"
  else
    got=$(cached "$build" QUARN_SERVICE_ORIGIN)
    [ "$got" = "$want" ] || fail "$name: origin $got, want $want"
  fi
done

echo "--- a build pointed at a Linux build takes that build's port and origin"
linux=$work/linux
windows=$work/windows
configure "$linux" -DQUARN_DEVSERVICE_PORT=9300 || fail "the Linux build did not configure: $(tail -3 "$linux.log")"
# Its own port, given or cached, gives way to the Linux build's.
configure "$windows" -DQUARN_LINUX_BUILD_DIR="$linux" -DQUARN_DEVSERVICE_PORT=8787 ||
  fail "the Windows build did not configure: $(tail -3 "$windows.log")"
[ "$(cached "$windows" QUARN_DEVSERVICE_PORT)" = 9300 ] || fail "port $(cached "$windows" QUARN_DEVSERVICE_PORT), want 9300"
[ "$(cached "$windows" QUARN_SERVICE_ORIGIN)" = http://127.0.0.1:9300 ] ||
  fail "origin $(cached "$windows" QUARN_SERVICE_ORIGIN), want http://127.0.0.1:9300"

# The Linux build moves to another port; the other build follows at its next build, without being
# configured by hand.
configure "$linux" -DQUARN_DEVSERVICE_PORT=9400 || fail "the Linux build did not reconfigure: $(tail -3 "$linux.log")"
cmake --build "$windows" >>"$windows.log" 2>&1 || fail "the Windows build did not build: $(tail -3 "$windows.log")"
[ "$(cached "$windows" QUARN_DEVSERVICE_PORT)" = 9400 ] ||
  fail "after the Linux port changed: port $(cached "$windows" QUARN_DEVSERVICE_PORT), want 9400"
[ "$(cached "$windows" QUARN_SERVICE_ORIGIN)" = http://127.0.0.1:9400 ] ||
  fail "after the Linux port changed: origin $(cached "$windows" QUARN_SERVICE_ORIGIN), want http://127.0.0.1:9400"

configure "$linux" -DQUARN_SERVICE_ORIGIN=https://service.example || fail "the Linux build took no origin"
configure "$windows" || fail "the Windows build did not reconfigure: $(tail -3 "$windows.log")"
[ "$(cached "$windows" QUARN_SERVICE_ORIGIN)" = https://service.example ] ||
  fail "after the Linux origin was given: origin $(cached "$windows" QUARN_SERVICE_ORIGIN), want https://service.example"

configure "$work/missing" -DQUARN_LINUX_BUILD_DIR="$work/no-such-build" &&
  fail "a build pointed at no Linux build configured"

((failures == 0)) || { echo "$failures failures"; exit 1; }
echo "all passed"
