#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# (warnings as errors) and runs every test headless. Fails on any failing test or when
# no test ran.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh"
# The layering rule first: a violation fails the run before anything is built.
python3 "$top/tools/check_layers.py" "$top"
build="${PVX_TEST_BUILD_DIR:-$top/build/asan}"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPVX_SANITIZE=ON -DPVX_WARNINGS_AS_ERRORS=ON -DPVX_SHARED_LIBS=ON
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A private runtime folder for the run (Qt wants one, mode 0700), gone afterwards.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/pvx-test-runtime.XXXXXX")
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
cd "$build"
ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"
