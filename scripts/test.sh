#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh
(cd build && ctest --output-on-failure -j "$(nproc)" --timeout 120 </dev/null)
# The same core and command-line program built for Windows, tested under wine.
scripts/test-windows.sh
