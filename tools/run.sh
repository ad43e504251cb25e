#!/usr/bin/env bash
# Installs what is missing, builds a release and starts PVX2014 on the default database.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build/release"
exe="$top/build/release/src/app/PVX2014"
if [ -x "$exe" ]; then
  exec "$exe" "$@"
fi
echo "PVX2014 is not built yet; the libraries and tests that exist were built:"
find "$top/build/release" -maxdepth 3 -name '*.a' -printf '  %P\n' | sort
