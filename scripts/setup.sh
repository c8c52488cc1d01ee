#!/usr/bin/env bash
# Installs every Debian package the project builds, runs and tests with.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail
source "$(dirname "$0")/package_lock.sh"

packages=(
  # toolchain
  build-essential cmake pkg-config git ca-certificates ccache
  # backend libraries; libcurl's GnuTLS flavour, because the web engine already brings GnuTLS into the
  # program and a second TLS library (OpenSSL's) would cost memory for nothing. libssl-dev stays for
  # the test servers (cpp-httplib's TLS).
  libcurl4-gnutls-dev nlohmann-json3-dev libbrotli-dev libcpp-httplib-dev libssl-dev zlib1g-dev
  # desktop shell; the web engine starts its web process sandboxed with bubblewrap and xdg-dbus-proxy
  libgtk-3-dev libwebkit2gtk-4.1-dev bubblewrap xdg-dbus-proxy
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev curl ffmpeg fonts-dejavu-core procps openssl
  xvfb xauth x11-utils xdotool webkit2gtk-driver chromium desktop-file-utils xdg-utils dbus-x11
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  # the window read as a screen reader reads it: the accessibility bus and the system Python's Atspi
  at-spi2-core gir1.2-atspi-2.0 python3-gi
  # sanitizer and fuzzing builds (scripts/sanitize.sh, scripts/fuzz.sh): clang, libFuzzer, symbolizer
  clang-14 libclang-rt-14-dev llvm-14
  # packaging and its checks, style checks
  dpkg-dev file librsvg2-bin lintian appstream clang-format clang-tidy
  # the Windows build, tested under Wine (scripts/build-windows.sh): the mingw-w64 cross compilers,
  # zlib for them, Wine; dpkg-dev above unpacks the source packages of the libraries it cross-builds
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64
  # the Windows program's icon and installer (scripts/build-windows.sh)
  icoutils nsis
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# A fresh machine often runs its automatic upgrades at boot. Wait for them here, saying for whom; apt-get
# itself waits too, for the moments between two of their steps when the lock looks free.
package_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)
lock_seconds=600
apt_wait=(-o "DPkg::Lock::Timeout=$lock_seconds")

if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  wait_for_package_locks "$lock_seconds" "${package_locks[@]}"
  apt-get "${apt_wait[@]}" update -qq
  wait_for_package_locks "$lock_seconds" "${package_locks[@]}"
  apt-get "${apt_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# The front end's tools (Vite 8, Vitest 4, jsdom 29) need Node.js 20.19 or later, newer than
# Debian 12's own (18), so Node is not installed from Debian: stop before anything is built.
node_minimum=20.19
node_found=$(node --version 2>/dev/null | sed 's/^v//' || true)
if [ -z "$node_found" ] || ! command -v npm >/dev/null ||
   [ "$(printf '%s\n' "$node_minimum" "$node_found" | sort -V | head -n1)" != "$node_minimum" ]; then
  found=${node_found:+"Node.js $node_found was found"}
  echo "${found:-No Node.js was found}, but the front end needs Node.js $node_minimum or later with npm: install Node.js $node_minimum or later (for example Node.js 22 from NodeSource) and run this again." >&2
  exit 1
fi
