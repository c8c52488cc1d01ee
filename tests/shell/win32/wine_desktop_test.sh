#!/usr/bin/env bash
# The Windows program and its installer under Wine, on a private Xvfb display inside Wine's virtual
# desktop (which draws the window frames, so no window manager is needed). Wine's settings
# (WINEPREFIX and the like) come from the caller's environment.
#
#   wine_desktop_test.sh window <window_probe.exe> <zolt-quarn.exe>
#       the window, its resources and the runtime-missing message, then the start-up failure
#   wine_desktop_test.sh gtest <tests.exe>
#       a GoogleTest program whose tests open windows of their own
#   wine_desktop_test.sh installer <window_probe.exe> <setup.exe> <app id>
#       a silent install places the program, its loader and the shortcut; the installed program
#       reaches the runtime-missing message; a silent uninstall leaves none of it behind
set -euo pipefail
mode=$1 probe=$2 target=${3:-}
work=$(mktemp -d)
xvfb=
trap '[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

windows_path() { winepath -w "$1" 2>/dev/null; }
unix_path() { winepath -u "$1" 2>/dev/null; }
folder_of() { unix_path "$(wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')"; }

# Runs a Windows program inside Wine's virtual desktop on a fresh display. The program's own exit
# status does not come back from there: it reports through a file. Xvfb picks the display itself
# and says which (-displayfd), so displays started at the same moment, by tests running side by
# side or by anything else on the machine, never collide.
on_desktop() {  # program (Unix path), arguments...
  local program=$1 display
  shift
  exec {displays}< <(exec Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp 2>/dev/null)
  xvfb=$!
  read -r display <&"$displays" || { echo "Xvfb did not start"; return 1; }
  DISPLAY=:$display wine explorer /desktop="quarn-test-$$,1600x1000" "$(windows_path "$program")" "$@" \
    >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
  xvfb=
  exec {displays}<&-
}

# Runs the probe against a program; fails with the probe's own finding.
probe_program() {  # program (Unix path), probe options...
  local program=$1
  shift
  local result=$work/result.txt
  rm -f "$result"
  on_desktop "$probe" "$(windows_path "$program")" "$(windows_path "$result")" "$@"
  [ -f "$result" ] || { echo "the probe left no result"; return 1; }
  [ "$(tr -d '\r' <"$result")" = ok ] || { echo "probe: $(cat "$result")"; return 1; }
}

case $mode in
  window)
    probe_program "$target"
    ;;
  gtest)
    report=$work/report.xml
    on_desktop "$probe" --gtest_output="xml:$(windows_path "$report")"
    [ -f "$report" ] || { echo "the tests left no report"; exit 1; }
    grep -o '<failure message="[^"]*"' "$report" || true
    grep -q '<testsuites tests="[1-9][0-9]*" failures="0" disabled="0" errors="0"' "$report" ||
      { echo "the tests failed: $(head -3 "$report" | tail -1)"; exit 1; }
    ;;
  installer)
    app_id=$4
    install_dir="$(folder_of LOCALAPPDATA)/Programs/ZOLT Quarn"
    shortcut="$(folder_of APPDATA)/Microsoft/Windows/Start Menu/Programs/ZOLT Quarn.lnk"
    uninstall_root="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
    uninstall_key="$uninstall_root\\$app_id"
    programs_dir="$(folder_of LOCALAPPDATA)/Programs"
    profile_dir="$(folder_of LOCALAPPDATA)/ZOLT Quarn"
    temp_dir="$(folder_of TEMP)"
    # What an earlier, interrupted run may have left, and the empty folder and key this installer
    # used to leave behind.
    rm -rf "$install_dir" "$shortcut" "$profile_dir" "$temp_dir"/~nsu*.tmp
    rmdir "$programs_dir" 2>/dev/null || true
    wine reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
    if ! wine reg query "$uninstall_root" 2>/dev/null | tr -d '\r' | grep -qi 'uninstall\\.'; then
      wine reg delete "$uninstall_root" /f >/dev/null 2>&1 || true
    fi
    had_programs=false had_uninstall_root=false
    [ -d "$programs_dir" ] && had_programs=true
    wine reg query "$uninstall_root" >/dev/null 2>&1 && had_uninstall_root=true
    temp_before=$(ls -A "$temp_dir")

    wine "$(windows_path "$target")" /S >/dev/null 2>&1
    for file in zolt-quarn.exe WebView2Loader.dll uninstall.exe; do
      [ -f "$install_dir/$file" ] || { echo "the install placed no $file in $install_dir"; exit 1; }
    done
    [ -f "$shortcut" ] || { echo "the install made no Start-menu shortcut at $shortcut"; exit 1; }
    wine reg query "$uninstall_key" /v DisplayVersion >/dev/null 2>&1 || { echo "the install left no uninstall entry"; exit 1; }

    probe_program "$install_dir/zolt-quarn.exe" --message-only
    # The web view's profile, as the runtime would have written it on a machine that has one.
    mkdir -p "$profile_dir/WebView2/Default"
    echo cookies >"$profile_dir/WebView2/Default/Cookies"

    # The uninstaller runs a copy of itself from the temporary folder and returns at once; that copy
    # removes itself once it has ended.
    wine "$(windows_path "$install_dir/uninstall.exe")" /S >/dev/null 2>&1
    for _ in $(seq 600); do
      [ -e "$install_dir" ] || [ -n "$(ls -d "$temp_dir"/~nsu*.tmp 2>/dev/null)" ] || break
      sleep 0.1
    done
    [ ! -e "$install_dir" ] || { echo "the uninstall left $install_dir: $(ls -A "$install_dir")"; exit 1; }
    [ ! -e "$shortcut" ] || { echo "the uninstall left the shortcut"; exit 1; }
    if wine reg query "$uninstall_key" >/dev/null 2>&1; then echo "the uninstall left its registry entry"; exit 1; fi
    left=$(ls -d "$temp_dir"/~nsu*.tmp 2>/dev/null || true)
    [ -z "$left" ] || { echo "the uninstall left its copy in the temporary folder: $left"; exit 1; }
    [ "$(ls -A "$temp_dir")" = "$temp_before" ] ||
      { echo "the temporary folder changed: $(diff <(echo "$temp_before") <(ls -A "$temp_dir"))"; exit 1; }
    [ ! -e "$profile_dir" ] || { echo "the uninstall left the web view's profile in $profile_dir"; exit 1; }
    if ! $had_programs && [ -e "$programs_dir" ]; then echo "the uninstall left $programs_dir"; exit 1; fi
    if ! $had_uninstall_root && wine reg query "$uninstall_root" >/dev/null 2>&1; then
      echo "the uninstall left the empty key $uninstall_root"
      exit 1
    fi
    ;;
  *)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
