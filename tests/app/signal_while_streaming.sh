#!/usr/bin/env bash
# The window program as it runs at logout or shutdown: it shows the magnet position page of the
# stand-alone simulator (on a pseudo-terminal, through the real serial layer) and gets SIGTERM.
# It must put the sensor back (the configuration word stored without the continuous-output
# flag) and end with 143. With a second SIGTERM at once it ends at once, and what it says on
# its error output must match what the sensor kept.
# Usage: signal_while_streaming.sh VELTRANO VELTRANO-SIM DEMO-SETTINGS
# Needs Xvfb and xdotool (a click opens the page); without them it is skipped (status 77).
set -euo pipefail
program=$1
sim=$2
settings=$3
command -v Xvfb > /dev/null && command -v xdotool > /dev/null || { echo "Xvfb or xdotool missing: skipped"; exit 77; }
# The window must show on the X server below, whatever platform the caller's tests use.
unset QT_QPA_PLATFORM
out=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$out"' EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$out/display" 2> /dev/null &
pids+=($!)
for _ in $(seq 200); do [ -s "$out/display" ] && break; sleep 0.05; done
export DISPLAY=:$(head -n 1 "$out/display")

# The D word the simulator stored last; it prints its stored fields whenever they change.
stored_d() { grep '^stored ' "$1" | tail -n 1 | tr ' ' '\n' | sed -n 's/^D=//p'; }

# Starts the program on a fresh simulator and opens the magnet page; returns once the
# simulator has stored the continuous-output flag.
start_streaming() {
  local run=$1
  "$sim" --type 2 --report-stored > "$out/sim$run" &
  simpid=$!
  pids+=($simpid)
  for _ in $(seq 200); do [ -s "$out/sim$run" ] && break; sleep 0.05; done
  local device
  device=$(head -n 1 "$out/sim$run")
  sed -e "s|^COM1=.*|COM1=$device|" -e 's|^EnableVexal=.*|EnableVexal=0|' "$settings" > "$out/settings.ini"
  VELTRANO_SETTINGS=$out/settings.ini VELTRANO_PROFILE=$out/profile.ini VELTRANO_TIME_SCALE=0.2 \
    "$program" /CP:1 2> "$out/err$run" &
  pid=$!
  pids+=($pid)
  local window
  window=$(xdotool search --sync --onlyvisible --name Veltrano | head -n 1)
  # The navigation list's second item (the magnet page). Clicks are dropped while the first
  # page still reads, so click until the simulator has stored the flag.
  for _ in $(seq 100); do
    xdotool mousemove --window "$window" 60 46 click 1
    [ $(( 0x$(stored_d "$out/sim$run" || echo 0) & 0x40000 )) -ne 0 ] && return 0
    sleep 0.2
  done
  echo "run $run: the magnet page never stored the continuous-output flag"
  cat "$out/err$run"
  return 1
}

# Ends the program with the signals given, then the simulator; the program's status in $status.
end_with() {
  # Signals sent together may reach the program as one: the second follows a moment later,
  # well inside the put-back (which pauses 200 ms at this time scale before it reconnects).
  local first=1
  for signal in "$@"; do
    [ "$first" -eq 1 ] || sleep 0.05
    first=0
    kill -"$signal" "$pid"
  done
  status=0
  wait "$pid" || status=$?
  kill -TERM "$simpid"
  wait "$simpid" || true
}

start_streaming 1
sleep 1  # into the stream (the start may also still run: both must end with the word put back)
end_with TERM
[ "$status" -eq 143 ] || { echo "SIGTERM while streaming: status $status"; cat "$out/err1"; exit 1; }
[ "$(stored_d "$out/sim1")" = 000819 ] || { echo "SIGTERM: stored D is $(stored_d "$out/sim1")"; exit 1; }

start_streaming 2
end_with TERM TERM
[ "$status" -eq 143 ] || { echo "two SIGTERMs: status $status"; cat "$out/err2"; exit 1; }
left=$(stored_d "$out/sim2")
if [ $(( 0x$left & 0x40000 )) -ne 0 ]; then
  grep -q 'continuous output flag' "$out/err2" || { echo "flag kept ($left) but not said:"; cat "$out/err2"; exit 1; }
fi
echo "2 passed, 0 failed"
