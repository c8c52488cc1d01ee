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
project=$PWD/scripts/webview2/restore.csproj
version=$(sed -n 's:.*<WebView2Version[^>]*>\(.*\)</WebView2Version>.*:\1:p' "$project")
[ -n "$version" ] || { echo "no WebView2 version in $project" >&2; exit 1; }

cache_root=${QUARN_WEBVIEW2_CACHE:-/var/cache/zolt-quarn/webview2}
cache=$cache_root/$version
native=$cache/packages/microsoft.web.webview2/$version/build/native

export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1

mkdir -p "$cache_root"
exec 9>"$cache_root/.lock"
flock 9
if [ ! -f "$cache/restored" ]; then
  rm -rf "$cache"
  work=$(mktemp -d "$cache_root/work.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  # Restore writes its records beside the project file: a copy keeps them out of the clone.
  cp "$project" "$work/"
  dotnet restore "$work/restore.csproj" --packages "$work/packages" >"$work/restore.log" 2>&1 ||
    { cat "$work/restore.log" >&2; exit 1; }
  mkdir -p "$cache"
  mv "$work/packages" "$cache/packages"
  for file in include/WebView2.h include/WebView2EnvironmentOptions.h x64/WebView2Loader.dll; do
    [ -f "$native/$file" ] || { echo "the WebView2 package has no $file" >&2; exit 1; }
  done
  touch "$cache/restored"
fi
flock -u 9
echo "include $native/include"
echo "loader $native/x64"
