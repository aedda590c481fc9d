#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program on the simulated sensor:
# wakes a simulated type-2 sensor on COM1 and reads every field it has.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
export VELTRANO_SETTINGS="$PWD/config/demo.ini"
exec build/src/cli/veltrano-cli --port 1 connect read D A L F V U S P Z N M J K O "$@"
