#!/usr/bin/env bash
# Rewrites the multi-byte index files in whatwg/ from a pinned npm package, and checks that they
# come out byte for byte as committed. The build never runs this: it reads the committed files.
# Usage: bash service/encoding/fetch_multibyte_indexes.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
package="@exodus/bytes@1.16.0"
integrity="sha512-IcpW84uEn3N7ETtNZMlxKhfl6Pec8rUNGOTBtWbK1FKhJxIFAptZyVrvVRVBimAJxJCgc3PxepxkdWWG4DVzfA=="

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# npm checks the tarball against the registry's integrity; the pin here keeps a republished
# version from slipping through.
found="$(npm view "$package" dist.integrity)"
if [ "$found" != "$integrity" ]; then
  echo "fetch_multibyte_indexes: $package has integrity $found, expected $integrity" >&2
  exit 1
fi
npm install --no-save --no-audit --no-fund --ignore-scripts --prefix "$work" "$package" >/dev/null
node "$here/write_multibyte_indexes.mjs" "$work" "$here/whatwg"
(cd "$here/whatwg" && sha256sum -c --quiet multibyte-indexes.sha256)
