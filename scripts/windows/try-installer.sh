#!/usr/bin/env bash
# Tries the Windows installer as a user would, under wine on a virtual display: installs it
# silently into a fresh wine prefix, maps COM1 to the built-in simulated sensor (type 2) in the
# installed settings, starts the installed window program, and saves a screenshot once its
# window shows. Usage: try-installer.sh INSTALLER SCREENSHOT.png [DISPLAY-NUMBER]
set -euo pipefail
installer=$(readlink -f "$1")
screenshot=$2
display=:${3:-99}

scratch=$(mktemp -d)
export WINEPREFIX=$scratch/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=$display
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
program=
cleanup() {
  # A program that has ended already must not stop the clean-up (set -e holds here too).
  if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi
  wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

wine wineboot --init </dev/null >/dev/null 2>&1
started=$SECONDS
wine "$installer" /S </dev/null
wineserver -w
echo "Installed in $((SECONDS - started)) s:"
install_dir="$WINEPREFIX/drive_c/Program Files/Veltrano"
du -sh "$install_dir"
wine reg query 'HKLM\SOFTWARE\Karsholt Systems\Veltrano' </dev/null | tr -d '\r' | grep -E 'Path|UnlockPassword' | sed 's/sha256:.*/sha256:…/'
wine reg add 'HKLM\SOFTWARE\Karsholt Systems\Veltrano\Ports' /v COM1 /d sim:2 /f </dev/null >/dev/null

wine 'C:\Program Files\Veltrano\bin\veltrano.exe' --check-installation </dev/null | tr -d '\r' \
  || { echo "The installed program finds its installation incomplete (above)" >&2; exit 1; }

# The Start-menu entry the installer made, and the program it starts.
find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name '*.lnk' -printf 'Start menu: %P\n'
wine 'C:\Program Files\Veltrano\bin\veltrano.exe' </dev/null >"$scratch/program.log" 2>&1 &
program=$!
shown=false
for _ in $(seq 1 60); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Veltrano'; then shown=true; break; fi
  sleep 1
done
if ! $shown; then
  echo "The program's window did not show within 60 s. What it wrote:" >&2
  cat "$scratch/program.log" >&2
  exit 1
fi
sleep 5  # the connection: power-up, wake-up frames, version, first page
import -window root "$screenshot"
echo "Screenshot: $screenshot"
