#!/usr/bin/env bash
# Restores the Windows SDK's C/C++ package (Microsoft.Windows.SDK.CPP, at the version pinned in
# scripts/windows-sdk/restore.csproj) into a cache outside the clone, once per version, keeps only
# its Windows Runtime headers, and prints where they are:
#
#   winrt <folder holding windows.ui.notifications.h>
#
#   QUARN_WINDOWS_SDK_CACHE   where the cache lives (default /var/cache/zolt-quarn/windows-sdk)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/nuget-restore.sh
project=$PWD/scripts/windows-sdk/restore.csproj
version=$(sed -n 's:.*<WindowsSdkVersion[^>]*>\(.*\)</WindowsSdkVersion>.*:\1:p' "$project")
[ -n "$version" ] || { echo "no Windows SDK version in $project" >&2; exit 1; }

cache=${QUARN_WINDOWS_SDK_CACHE:-/var/cache/zolt-quarn/windows-sdk}/$version
# The package's headers sit under the SDK's own version, whose last part is 0.
winrt=microsoft.windows.sdk.cpp/$version/c/Include/${version%.*}.0/winrt

# The package is about 0.8 GB unpacked (tools, libraries, metadata, the C++/WinRT projection); the
# build reads the Windows Runtime headers only, about 0.12 GB.
keep_winrt_headers() {
  local packages=$1 kept=$1.kept name file
  [ -f "$packages/$winrt/windows.ui.notifications.h" ] ||
    { echo "the Windows SDK package has no $winrt/windows.ui.notifications.h" >&2; exit 1; }
  mkdir -p "$kept/$winrt"
  mv "$packages/$winrt"/*.h "$kept/$winrt/"
  rm -rf "$packages"
  mv "$kept" "$packages"
  # The headers include each other under names whose case differs from the files' (written for
  # Windows' file systems): each such name becomes a link to the file it means.
  cd "$packages/$winrt"
  grep -ho '^#include *["<][^">]*[">]' ./*.h | sed 's/^#include *["<]\(.*\)[">]$/\1/' | sort -u |
    while IFS= read -r name; do
      [ -e "$name" ] && continue
      file=$(find . -maxdepth 1 -iname "$name" -printf '%f\n' | head -1)
      [ -z "$file" ] || ln -s "$file" "$name"
    done
  cd - >/dev/null
}
restore_once "$project" "$cache" keep_winrt_headers
echo "winrt $cache/packages/$winrt"
