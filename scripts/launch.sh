#!/usr/bin/env bash
# Starts the stand-in service in the background and the program in the foreground; stops the service on exit.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wait_for.sh
for program in build/bin/quarn-devservice build/bin/zolt-quarn; do
  [ -x "$program" ] || { echo "$program is missing: build first (bash scripts/run.sh builds and starts)." >&2; exit 1; }
done
port=$(grep -E '^QUARN_DEVSERVICE_PORT:' build/CMakeCache.txt | cut -d= -f2)
build/bin/quarn-devservice --port "$port" --frontend build/frontend-dist &
service=$!
trap 'kill $service 2>/dev/null || true' EXIT
service_answers() { curl -s -m 1 -o /dev/null "http://127.0.0.1:$port/"; }
wait_for 10 "the stand-in service to answer on port $port" service_answers
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the program under Xvfb."
  xvfb-run -a build/bin/zolt-quarn "$@"
else
  build/bin/zolt-quarn "$@"
fi
