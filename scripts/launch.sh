#!/usr/bin/env bash
# Starts the stand-in service in the background and the program in the foreground; stops the service on exit.
set -euo pipefail
cd "$(dirname "$0")/.."
port=$(grep -E '^QUARN_DEVSERVICE_PORT:' build/CMakeCache.txt | cut -d= -f2)
build/bin/quarn-devservice --port "$port" --frontend build/frontend-dist &
service=$!
trap 'kill $service 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  curl -s -o /dev/null "http://127.0.0.1:$port/" && break
  sleep 0.1
done
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the program under Xvfb."
  xvfb-run -a build/bin/zolt-quarn "$@"
else
  build/bin/zolt-quarn "$@"
fi
