#!/usr/bin/env bash
# Checks the package that cpack built from BUILD_DIR into BUILD_DIR/package (scripts/test.sh builds
# it before the tests): lintian (pedantic, no error or warning), appstreamcli and
# desktop-file-validate on what it installs, the files it must hold, a stripped executable, the
# Depends field, a --help without test-only options, and a copyright file that names every npm
# package in the front end's bundle. It never runs cpack itself: cpack first builds the whole tree,
# which would relink the programs that the tests running beside this one are starting.
#   check_package.sh BUILD_DIR COPYRIGHT_FILE
set -uo pipefail
build=$1
copyright=$2
for tool in lintian appstreamcli desktop-file-validate; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

make_package="cpack --config $build/CPackConfig.cmake -B $build/package"
debs=("$build"/package/*.deb)
if [ ! -f "${debs[0]}" ] || ((${#debs[@]} > 1)); then
  echo "FAIL: expected one package in $build/package, found: ${debs[*]}; build it with: $make_package"
  exit 1
fi
deb=${debs[0]}
if [ "$deb" -ot "$build/bin/zolt-quarn" ]; then
  echo "FAIL: $deb is older than the program it should hold; build it again with: $make_package"
  exit 1
fi
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

echo "--- lintian --pedantic"
lintian --pedantic --display-info --fail-on error,warning "$deb" || fail "lintian reports an error or a warning"

root=$work/root
dpkg-deb -x "$deb" "$root"
app_id=com.zoltquarn.Desktop
for path in usr/bin/zolt-quarn \
            usr/share/applications/$app_id.desktop \
            usr/share/metainfo/$app_id.metainfo.xml \
            usr/share/man/man1/zolt-quarn.1.gz \
            usr/share/doc/zolt-quarn/copyright \
            usr/share/doc/zolt-quarn/changelog.Debian.gz \
            usr/share/icons/hicolor/scalable/apps/$app_id.svg; do
  [ -f "$root/$path" ] || fail "the package does not hold /$path"
done
for size in 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "no ${size}x${size} PNG icon: $(file "$icon")"
done
file "$root/usr/bin/zolt-quarn" | grep -q ", stripped" || fail "the executable is not stripped"

echo "--- appstreamcli validate"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli rejects the metainfo"
echo "--- desktop-file-validate"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate rejects the menu entry"
grep -q '^Keywords=' "$root/usr/share/applications/$app_id.desktop" || fail "the menu entry has no Keywords"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
[[ $depends == *gstreamer1.0-libav* ]] || fail "Depends lacks gstreamer1.0-libav (H.264 playback)"
for sandbox in bubblewrap xdg-dbus-proxy; do
  grep -qE "(^|, )$sandbox( |,|$)" <<<"$depends" || fail "Depends lacks $sandbox (the web process's sandbox)"
done
[[ $depends != *xdg-utils* ]] || fail "Depends names xdg-utils, which nothing uses"
[[ $(dpkg-deb -f "$deb" Maintainer) == *'<'*@*'>' ]] || fail "the maintainer has no contact address"

help=$("$root/usr/bin/zolt-quarn" --help-all 2>&1)
[[ $help == *--version* && $help == *--display* ]] || fail "--help-all does not list --version and the GTK options: $help"
[[ $help != *--automation* && $help != *--test-mock-capture* ]] || fail "--help-all lists a test-only option: $help"

bundled=$build/frontend-bundled-packages.txt
if [ -s "$bundled" ]; then
  while read -r package; do
    grep -q "npm $package\b\|npm .*\b$package\b" "$copyright" || fail "the copyright file does not name the bundled npm package $package"
  done <"$bundled"
else
  fail "$bundled is missing: the front end's build lists the npm packages in its bundle there"
fi

((failures == 0)) || exit 1
echo "package checks passed"
