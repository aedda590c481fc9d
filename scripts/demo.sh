#!/usr/bin/env bash
# Installs what is missing, builds, and runs the window program on the simulated sensor
# (COM1 is a simulated type-2 sensor; COM2 type 1, COM3 type 0). Without a display it reads
# the simulated sensor with the command-line program instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
export VELTRANO_SETTINGS="$PWD/build/demo.ini"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/src/app/veltrano "$@"
fi
echo "No display: reading the simulated sensor with veltrano-cli instead of opening the window."
exec build/src/cli/veltrano-cli --port 1 connect read D A L F V U S P Z N M J K O
