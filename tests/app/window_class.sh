#!/usr/bin/env bash
# The window belongs to its menu entry: the class the window program gives its window (WM_CLASS)
# is the one the desktop entry names (StartupWMClass), also when the program was started under
# another name (a link, a wrapper).
# Usage: window_class.sh VELTRANO DESKTOP-ENTRY DEMO-SETTINGS
# Needs Xvfb, xdotool and xprop; without them it is skipped (status 77).
set -euo pipefail
program=$1
entry=$2
settings=$3
for tool in Xvfb xdotool xprop; do
  command -v "$tool" > /dev/null || { echo "$tool missing: skipped"; exit 77; }
done
out=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$out"' EXIT

wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wanted" ] || { echo "FAIL: the desktop entry names no StartupWMClass"; exit 1; }

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$out/display" 2> /dev/null &
pids+=($!)
for _ in $(seq 200); do [ -s "$out/display" ] && break; sleep 0.05; done
export DISPLAY=:$(head -n 1 "$out/display")
unset QT_QPA_PLATFORM

for name in veltrano started-as-another-name; do
  ln -sf "$program" "$out/$name"
  VELTRANO_SETTINGS=$settings VELTRANO_PROFILE=$out/profile.ini "$out/$name" /CP:1 2> "$out/err" &
  pid=$!
  pids+=($pid)
  window=$(xdotool search --sync --onlyvisible --pid "$pid" --name Veltrano | head -n 1)
  class=$(xprop -id "$window" WM_CLASS)
  # WM_CLASS(STRING) = "instance", "class"
  [[ $class == *", \"$wanted\"" ]] || { echo "FAIL: started as $name, the window's class is $class, not \"$wanted\""; exit 1; }
  echo "started as $name: $class"
  kill "$pid"
  wait "$pid" || true
done
echo "the window's class is the desktop entry's StartupWMClass ($wanted)"
