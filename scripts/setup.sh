#!/usr/bin/env bash
# Installs every Debian package the project builds, runs and tests with.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake pkg-config git ca-certificates
  # backend libraries
  libcurl4-openssl-dev nlohmann-json3-dev libbrotli-dev libcpp-httplib-dev libssl-dev zlib1g-dev
  # desktop shell
  libgtk-3-dev libwebkit2gtk-4.1-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev curl ffmpeg fonts-dejavu-core procps
  xvfb xauth x11-utils xdotool webkit2gtk-driver chromium desktop-file-utils xdg-utils dbus-x11
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  # packaging
  dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi

if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
