#!/usr/bin/env bash
# Restores the WebView2 SDK (the NuGet package Microsoft.Web.WebView2, at the version pinned in
# scripts/webview2/restore.csproj) into a cache outside the clone, once per version, and prints
# where its headers and its 64-bit loader are:
#
#   include <folder holding WebView2.h>
#   loader <folder holding WebView2Loader.dll>
#
#   QUARN_WEBVIEW2_CACHE   where the cache lives (default /var/cache/zolt-quarn/webview2)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/nuget-restore.sh
project=$PWD/scripts/webview2/restore.csproj
version=$(sed -n 's:.*<WebView2Version[^>]*>\(.*\)</WebView2Version>.*:\1:p' "$project")
[ -n "$version" ] || { echo "no WebView2 version in $project" >&2; exit 1; }

cache=${QUARN_WEBVIEW2_CACHE:-/var/cache/zolt-quarn/webview2}/$version
native=microsoft.web.webview2/$version/build/native

check_package() {
  local file
  for file in include/WebView2.h include/WebView2EnvironmentOptions.h x64/WebView2Loader.dll; do
    [ -f "$1/$native/$file" ] || { echo "the WebView2 package has no $file" >&2; exit 1; }
  done
}
restore_once "$project" "$cache" check_package
echo "include $cache/packages/$native/include"
echo "loader $cache/packages/$native/x64"
