#!/usr/bin/env bash
# Installs what is missing, builds a release of PVX2014 (and only what it needs: no
# tests, no benchmarks) and starts it on the default database.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh"
build="$top/build/release"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPVX_BUILD_TESTS=OFF -DPVX_BUILD_BENCH=OFF
# The targets come from ninja's own list: "--target help" now names the
# program's help folder. grep reads the whole list (no -q): stopping early would
# break the pipe and, under pipefail, fail the test although the target is there.
if cmake --build "$build" -- -t targets | grep '^PVX2014:' > /dev/null; then
  cmake --build "$build" --target PVX2014
  exec "$build/program/PVX2014" "$@"
fi
cmake --build "$build"
echo "PVX2014 is not built yet; the libraries that exist were built:"
find "$build" -maxdepth 3 -name '*.a' -printf '  %P\n' | sort
