#!/usr/bin/env bash
# Builds the program for 64-bit Windows with Debian's mingw-w64 and runs its tests under Wine. What
# is built for Windows: everything below the window (text, service, files, commands, quarn-call.exe),
# the shell's portable half, the program itself (bin/zolt-quarn.exe, Win32 and WebView2) and its
# installer (zolt-quarn-<version>-setup.exe), with their tests. It is tested under Wine, not on
# Windows; no WebView2 runtime exists for Wine, so the program is tested up to its window and the
# message that the runtime is missing.
#
# The libraries built for Windows (curl, brotli, GoogleTest and the headers) are kept in a cache
# outside the clone, under a key made of what they are built from, so that a second run on the same
# machine, or CI, does not build them again.
#
#   scripts/build-windows.sh [ctest arguments]
#   QUARN_CROSS_CACHE   where the cache lives (default /var/cache/zolt-quarn/cross)
#   QUARN_LINUX_BUILD   the Linux build whose host tools and stand-in service the Windows build and
#                       its tests use (default build/)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
toolchain=$root/cmake/toolchains/mingw-w64.cmake
# Raise when the way a library is built below changes what is built: the cache key changes with it.
recipe=1

# The cross compilers and Wine come with the project's other packages (scripts/setup.sh).
for tool in x86_64-w64-mingw32-g++-posix wine wineserver dpkg-source; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh first" >&2; exit 1; }
done

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.0f s", b - a }'; }
script_start=$(now)

# ---- The libraries for Windows, built once per key

# The Linux build's versions, read from installed packages of the same source (the curl tool, not
# one of libcurl's development packages, of which either TLS flavour may be installed).
source_version() { dpkg-query -W -f='${source:Version}' "$1"; }
curl_version=$(source_version curl)
brotli_version=$(source_version libbrotli-dev)
httplib_version=$(source_version libcpp-httplib-dev)
gtest_version=$(source_version googletest)
json_version=$(source_version nlohmann-json3-dev)
zlib_version=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)
compiler_version="$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix) $(dpkg-query -W -f='${Version}' mingw-w64-common)"
for version in "$curl_version" "$brotli_version" "$httplib_version" "$gtest_version" "$json_version" "$zlib_version"; do
  [ -n "$version" ] || { echo "a package the Windows libraries follow is not installed: run scripts/setup.sh first" >&2; exit 1; }
done
key_text="recipe $recipe; compiler $compiler_version; curl $curl_version; brotli $brotli_version; cpp-httplib $httplib_version; googletest $gtest_version; nlohmann-json $json_version; zlib $zlib_version"
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
cache_root=${QUARN_CROSS_CACHE:-/var/cache/zolt-quarn/cross}
cache=$cache_root/$key
sysroot=$cache/sysroot
export QUARN_CROSS_SYSROOT=$sysroot

# One source package unpacked into the current folder, from the main archive's deb-src index. The
# index is fetched into a private folder with a private source list, so the machine's apt setup
# is left exactly as it was.
fetch_source() {
  local package=$1 version=$2 apt_dir=$work/apt
  local apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.sources" -o Dir::Etc::SourceParts=-
                     -o "Dir::State::Lists=$apt_dir/lists" -o APT::Get::List-Cleanup=0)
  if [ ! -d "$apt_dir/lists" ]; then
    mkdir -p "$apt_dir/lists/partial"
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt_dir/sources.sources"
    apt-get "${apt_options[@]}" update -qq
  fi
  apt-get "${apt_options[@]}" source -qq --download-only "$package=$version" 2>&1 | grep -v '^W: Download is performed unsandboxed' || true
  dpkg-source -x "${package}_${version#*:}.dsc" "$package-src" >/dev/null
}

cross_cmake() {  # source folder, build folder, options...
  local source=$1 build=$2
  shift 2
  cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$sysroot" "$@" >"$build.log" 2>&1 || { cat "$build.log"; return 1; }
  cmake --build "$build" -j"$(nproc)" >>"$build.log" 2>&1 || { tail -50 "$build.log"; return 1; }
  cmake --install "$build" >>"$build.log" 2>&1
}

# Only what the client uses: HTTP over Schannel with gzip. The configure checks' answers for
# mingw-w64 are loaded from a file (each check is a cross compile and link, about 100 of them), and
# the compiler's warning options are not probed one by one.
build_curl() {
  (cd "$work" && fetch_source curl "$curl_version")
  cross_cmake "$work/curl-src" "$work/curl-build" -C "$root/cmake/toolchains/curl-checks-mingw-w64.cmake" \
    -DPICKY_COMPILER=OFF -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON \
    -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF \
    -DCURL_ZSTD=OFF -DCURL_BROTLI=OFF -DCURL_USE_LIBPSL=OFF -DENABLE_UNICODE=ON
}

build_brotli() {
  (cd "$work" && fetch_source brotli "$brotli_version")
  cross_cmake "$work/brotli-src" "$work/brotli-build" -DBROTLI_DISABLE_TESTS=ON
  # brotli 1.0 installs DLLs beside its static libraries (named *-static.a). Keep only the static
  # ones, under the plain names its pkg-config files link with.
  local name
  for name in brotlicommon brotlidec brotlienc; do
    mv "$sysroot/lib/lib$name-static.a" "$sysroot/lib/lib$name.a"
    rm -f "$sysroot/lib/lib$name.dll.a" "$sysroot/bin/lib$name.dll"
  done
  # A static link of the decoder or encoder needs the common part too.
  sed -i 's/^Requires.private:.*/Requires: libbrotlicommon/' "$sysroot"/lib/pkgconfig/libbrotli{dec,enc}.pc
}

build_googletest() {
  cross_cmake /usr/src/googletest "$work/googletest-build" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

# Debian's httplib.h declares what its shared library defines; Windows gets the whole header from
# the source package, and a pkg-config file so that the build finds it as on Linux.
install_httplib() {
  (cd "$work" && fetch_source cpp-httplib "$httplib_version")
  install -D -m 644 "$work/cpp-httplib-src/httplib.h" "$sysroot/include/httplib.h"
  local upstream=${httplib_version%%[+-]*}
  mkdir -p "$sysroot/lib/pkgconfig"
  cat >"$sysroot/lib/pkgconfig/cpp-httplib.pc" <<EOF
prefix=$sysroot
Name: cpp-httplib
Description: A C++ HTTP/HTTPS server and client library (header only)
Version: $upstream
Cflags: -I\${prefix}/include
Libs: -lws2_32
EOF
}

# Header only: Debian's headers and CMake package, which locate the headers relative to themselves.
install_json() {
  mkdir -p "$sysroot/include" "$sysroot/share/cmake"
  cp -r /usr/include/nlohmann "$sysroot/include/"
  cp -r /usr/share/cmake/nlohmann_json "$sysroot/share/cmake/"
}

build_libraries() {
  work=$(mktemp -d "$cache_root/work.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  rm -rf "$cache"
  mkdir -p "$sysroot"
  local timings=$work/timings.txt step start
  for step in install_json install_httplib build_googletest build_brotli build_curl; do
    start=$(now)
    echo "cross libraries: ${step#*_}..."
    "$step"
    echo "${step#*_}: $(elapsed "$start")" | tee -a "$timings"
  done
  printf '%s\n' "$key_text" >"$cache/key.txt"
  mv "$timings" "$cache/timings.txt"
  rm -rf "$work"
  trap - EXIT
}

mkdir -p "$cache_root"
exec 9>"$cache_root/.lock"
flock 9
if [ ! -f "$cache/key.txt" ]; then
  echo "Building the libraries for Windows into $cache ($key_text)"
  build_libraries
else
  echo "Libraries for Windows from the cache: $cache"
fi
flock -u 9
sed 's/^/  built in: /' "$cache/timings.txt"

# ---- What the cross build takes from the Linux build: the host tools (quarn-embed), the front end
# built with npm and, for the tests, the stand-in service, which runs natively and which the Windows
# programs reach on loopback.
linux_build=${QUARN_LINUX_BUILD:-$root/build}
[ -f "$linux_build/CMakeCache.txt" ] || cmake -S . -B "$linux_build" -DQUARN_WERROR=ON >/dev/null
cmake --build "$linux_build" -j"$(nproc)" --target quarn-embed quarn-devservice quarn_frontend_dist

# ---- The cross build, in build-windows/
build=$root/build-windows
# Wine keeps its Windows folders and the user's profile in the build folder. Every program run by
# ctest and by gtest_discover_tests goes through this emulator, so they all share that setup.
wine_env=(WINEPREFIX="$build/wine/prefix" HOME="$build/wine/home" WINEDEBUG=-all
          WINEDLLOVERRIDES="winemenubuilder.exe,mscoree,mshtml=d")
mkdir -p "$build/wine/home" "$build/wine/prefix"
# CMake keeps what it found: a build configured against other libraries starts afresh.
if [ "$(cat "$build/libraries.txt" 2>/dev/null)" != "$sysroot" ]; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
start=$(now)
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQUARN_CROSS_SYSROOT="$sysroot" -DQUARN_WERROR=ON \
  -DQUARN_LINUX_BUILD_DIR="$linux_build" -DCMAKE_CROSSCOMPILING_EMULATOR="env;$(IFS=';'; echo "${wine_env[*]}");wine" >/dev/null
echo "$sysroot" >"$build/libraries.txt"
env "${wine_env[@]}" wineserver -p  # one server for every run below, instead of one per process
trap 'env "${wine_env[@]}" wineserver -k || true' EXIT
# The first start creates the prefix. Its background services would otherwise keep ctest's output
# pipe open and ctest would wait for them for ever.
env "${wine_env[@]}" wine wineboot </dev/null >/dev/null 2>&1
# The Downloads known folder names an environment variable (the one tests/CMakeLists.txt names),
# which Windows expands from the environment of each process that looks the folder up. So every
# test that saves gives its own process its own Downloads folder, tests run side by side, and
# nothing a test saves is left in the prefix for a later run to find.
env "${wine_env[@]}" wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
  /v '{374DE290-123F-4565-9164-39C4925E467B}' /t REG_EXPAND_SZ /d '%QUARN_TEST_DOWNLOADS%' /f >/dev/null
cmake --build "$build" -j"$(nproc)"
echo "cross build: $(elapsed "$start")"

# ---- The program's installer (NSIS), from the program built above
start=$(now)
cmake --build "$build" --target zolt-quarn-setup
echo "installer: $(elapsed "$start")"

# ---- The tests, under Wine
# One at a time, and a failed test once more. The tests no longer share a Downloads folder (above)
# or a display and pass side by side (ctest -j4) as a rule; but a Wine process now and then ends at
# its start with status 1 and nothing said (seen in 3 of 10 runs, at -j4 and at -j1, once in a
# winepath call inside a test), which no test can tell from a failure of its own. A test that
# truly fails fails its second run too. The tests that passed only on their second run are named
# at the end, so that a retry is never taken for a pass unseen and its rate can be read from logs.
start=$(now)
test_log=$build/Testing/wine-tests.log
mkdir -p "$build/Testing"
ctest --test-dir "$build" --output-on-failure -j1 --repeat until-pass:2 "$@" | tee "$test_log"
# ctest prints a test's second run without its place in the count: "Test #N: name ... Passed".
retried=$(sed -n 's/^ *Test *#[0-9]*: \([^ ]*\) .*Passed.*/\1/p' "$test_log")
if [ -n "$retried" ]; then
  echo "passed only on their second run:"
  sed 's/^/  /' <<<"$retried"
fi
echo "tests under Wine: $(elapsed "$start")"
echo "build-windows.sh: $(elapsed "$script_start")"
