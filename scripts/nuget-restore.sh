# Sourced by the scripts that restore a NuGet package for the Windows build (webview2-sdk.sh,
# windows-sdk.sh): they keep it in a cache outside the clone, once per version.

# restore_once <restore.csproj> <cache folder> <finish command>
# Restores what the restore-only project names into <cache folder>/packages, unless an earlier run
# did. The finish command gets the freshly restored packages folder before it joins the cache, to
# check it and to drop what the build never reads; the cache then holds only a finished restore.
# Runs for caches under the same folder wait for each other.
restore_once() {
  local project=$1 cache=$2 finish=$3
  local cache_root work
  cache_root=$(dirname "$cache")
  export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
  mkdir -p "$cache_root"
  exec 9>"$cache_root/.lock"
  flock 9
  if [ ! -f "$cache/restored" ]; then
    rm -rf "$cache"
    work=$(mktemp -d "$cache_root/work.XXXXXX")
    # shellcheck disable=SC2064  # the folder is known now, and the trap outlives this function
    trap "rm -rf '$work'" EXIT
    # Restore writes its records beside the project file: a copy keeps them out of the clone.
    cp "$project" "$work/restore.csproj"
    dotnet restore "$work/restore.csproj" --packages "$work/packages" >"$work/restore.log" 2>&1 ||
      { cat "$work/restore.log" >&2; exit 1; }
    "$finish" "$work/packages"
    mkdir -p "$cache"
    mv "$work/packages" "$cache/packages"
    touch "$cache/restored"
    rm -rf "$work"
    trap - EXIT
  fi
  flock -u 9
  exec 9>&-
}
