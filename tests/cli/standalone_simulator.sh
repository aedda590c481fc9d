#!/usr/bin/env bash
# The command-line program against the stand-alone simulator on a pseudo-terminal, as a user runs them.
# Usage: standalone_simulator.sh CLI SIM [WINE-RUN PREFIX]
# With WINE-RUN (cmake/wine-run.sh) and its wine prefix, CLI is the Windows program: it reaches
# the pseudo-terminal as COM21, a link in the prefix's dosdevices folder.
set -euo pipefail
cli=$1
sim=$2
out=$(mktemp -d)
trap 'kill "$simpid" 2>/dev/null || true; rm -rf "$out"' EXIT
run=("$cli")
link=()
logfile=$out/log
if [ $# -ge 4 ]; then
  prefix=$4
  run=("$3" "$prefix" "$cli")
  "$3" "$prefix" cmd /c exit  # makes the prefix if this is the first program in it
  link=(--link "$prefix/dosdevices/com21")
  logfile=$(WINEPREFIX=$prefix WINEDEBUG=-all winepath -w "$logfile")
  [ -z "${VELTRANO_SETTINGS:-}" ] || VELTRANO_SETTINGS=$(WINEPREFIX=$prefix WINEDEBUG=-all winepath -w "$VELTRANO_SETTINGS")
fi
"$sim" --type 2 "${link[@]}" > "$out/path" &
simpid=$!
for _ in $(seq 600); do [ -s "$out/path" ] && break; sleep 0.05; done  # up to 30 s on a loaded machine
device=$(head -n 1 "$out/path")
[ -e "$device" ] || { echo "simulator printed no device: $device"; exit 1; }
port=$device
[ ${#link[@]} -eq 0 ] || port=COM21
"${run[@]}" --port "$port" read V D A L --log "$logfile" | tr -d '\r' > "$out/read"
diff <(printf 'V 121A07\nD 000819\nA 00000002\nL P22540\n') "$out/read"
grep -q $'^TX: \\[56\\]\\[Get\\]\\[TERM\\]\r$' "$out/log"
"${run[@]}" --port "$port" write N FFFE70 store read N | tr -d '\r' > "$out/write"
diff <(printf 'wrote N FFFE70\nstored (command C)\nN FFFE70\n') "$out/write"
status=0
"${run[@]}" --port "$port" read Q 2> "$out/err" || status=$?
[ "$status" -eq 6 ] || { echo "reading a missing field gave status $status"; exit 1; }
# A signal ends any command with 128 + its number; monitor's own end is Ctrl-C, after which the
# sensor is back in set-up mode with the word it had.
# 143 is also what a program that ignores the signal's meaning gets: natively its own words must
# say it stopped. (Under wine a POSIX signal reaches no Windows program as a console event.)
"${run[@]}" --port "$port" read V > /dev/null 2> "$out/err" & pid=$!
sleep 0.3; kill -TERM "$pid"; status=0; wait "$pid" || status=$?
[ "$status" -eq 143 ] || { echo "SIGTERM during a read gave status $status"; exit 1; }
if [ ${#link[@]} -eq 0 ]; then
  grep -q "stopped by signal 15 while" "$out/err" || { echo "SIGTERM during a read was not handled:"; cat "$out/err"; exit 1; }
fi
VELTRANO_TIME_SCALE=0.1 "${run[@]}" --port "$port" monitor 3 > /dev/null 2>&1 & pid=$!
sleep 1; kill -INT "$pid"; status=0; wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "Ctrl-C during monitor gave status $status"; exit 1; }
"${run[@]}" --port "$port" read D | tr -d '\r' > "$out/after"
diff <(printf 'D 000819\n') "$out/after"
if [ ${#link[@]} -eq 0 ]; then
  # A second signal while monitor puts the sensor back ends the run at once and says what is
  # left: the flag stays stored, and the advice given clears it.
  "${run[@]}" --port "$port" monitor 3 > /dev/null 2> "$out/err" & pid=$!
  sleep 1; kill -INT "$pid"; sleep 0.3; kill -TERM "$pid"; status=0; wait "$pid" || status=$?
  [ "$status" -eq 143 ] || { echo "a second signal during monitor's put-back gave status $status"; exit 1; }
  grep -q "ended at once by a second signal 15: its configuration word may still carry the continuous-output flag" "$out/err" ||
    { echo "a second signal did not say what it left undone:"; cat "$out/err"; exit 1; }
  "${run[@]}" --port "$port" read D | tr -d '\r' > "$out/after"
  diff <(printf 'D 040819\n') "$out/after"
  "${run[@]}" --port "$port" write D 000819 store read D > /dev/null
  "${run[@]}" --port "$port" read D | tr -d '\r' > "$out/after"
  diff <(printf 'D 000819\n') "$out/after"
  # The cable out as the store command arrives: no "stored", status 7, the sensor keeps its old value.
  kill "$simpid"; wait "$simpid" 2>/dev/null || true
  "$sim" --type 2 --fault unplug-after-frames:3 > "$out/path" &
  simpid=$!
  for _ in $(seq 600); do [ -s "$out/path" ] && break; sleep 0.05; done  # up to 30 s on a loaded machine
  status=0
  "${run[@]}" --port "$(head -n 1 "$out/path")" write A 00000010 store > "$out/write" 2>&1 || status=$?
  [ "$status" -eq 7 ] || { echo "a store that never arrived gave status $status"; cat "$out/write"; exit 1; }
  ! grep -q "^stored" "$out/write" || { echo "a store that never arrived was reported"; exit 1; }
  wait "$simpid"
  grep -q "^stored A=00000002 " "$out/path" || { echo "the simulator stored what it never kept:"; cat "$out/path"; exit 1; }
fi
echo "1 passed, 0 failed"
