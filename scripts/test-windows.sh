#!/usr/bin/env bash
# Cross-builds core, the command-line program and their tests for Windows with mingw-w64 into
# build-windows/, and runs the tests under wine, headless, in a wine prefix of that folder.
# The programs that run on this machine during the build and beside the tests (the catalogue
# tool, the stand-alone simulator, the pseudo-terminal peer) come from the native build in
# build/ (scripts/build.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/bin/veltrano-langtool ] || { echo "test-windows.sh: build the native programs first (scripts/build.sh)"; exit 1; }
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DVELTRANO_HOST_BUILD_DIR="$PWD/build" >/dev/null
cmake --build build-windows -j "$(nproc)"

export WINEPREFIX=$PWD/build-windows/wineprefix WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
# One wine server for the whole run: each program then starts in a fraction of a second.
# Its object dumps when a pseudo-terminal hangs up go to a file, not among the test results.
log=$PWD/build-windows/wineserver.log
wineserver -p >"$log" 2>&1 || true  # one may run already
trap 'wineserver -k 2>/dev/null || true' EXIT
# Wine's services start with the first program and live as long as the server: started here,
# they hold no test's output open (ctest would wait for it).
cmake/wine-run.sh "$WINEPREFIX" cmd /c exit </dev/null >>"$log" 2>&1
cd build-windows
ctest --output-on-failure -j "$(nproc)" --timeout 300 </dev/null
