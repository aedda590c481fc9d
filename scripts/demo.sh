#!/usr/bin/env bash
# Installs what is missing, builds only what the demo runs, and runs the window program on the
# simulated sensor (COM1 is a simulated type-2 sensor; COM2 type 1, COM3 type 0). Without a
# display it reads the simulated sensor with the command-line program instead.
# usage: scripts/demo.sh [--manual-power] [program options such as /CP:2]
#   --manual-power  the sensor's power is switched by hand instead of through the cable
set -euo pipefail
cd "$(dirname "$0")/.."
settings=demo.ini
if [ "${1:-}" = --manual-power ]; then
  settings=demo-manual-power.ini
  shift
fi
scripts/install-deps.sh
scripts/build.sh veltrano veltrano-cli veltrano-languages
# The demo's own settings (simulated sensors, sensor packages, the password DEMO) and its own
# profile: what the demo chooses (port, language, folders) stays out of the user's real one.
export VELTRANO_SETTINGS="$PWD/build/$settings"
export VELTRANO_PROFILE="$PWD/build/demo-profile.ini"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/veltrano "$@"
fi
echo "No display: reading the simulated sensor with veltrano-cli instead of opening the window."
exec build/bin/veltrano-cli --port 1 connect read D A L F V U S P Z N M J K O
