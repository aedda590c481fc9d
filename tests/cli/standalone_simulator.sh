#!/usr/bin/env bash
# The command-line program against the stand-alone simulator on a pseudo-terminal, as a user runs them.
set -euo pipefail
cli=$1
sim=$2
out=$(mktemp -d)
trap 'kill "$simpid" 2>/dev/null || true; rm -rf "$out"' EXIT
"$sim" --type 2 > "$out/path" &
simpid=$!
for _ in $(seq 100); do [ -s "$out/path" ] && break; sleep 0.05; done
device=$(head -n 1 "$out/path")
[ -e "$device" ] || { echo "simulator printed no device: $device"; exit 1; }
"$cli" --port "$device" read V D A L --log "$out/log" > "$out/read"
diff <(printf 'V 121A07\nD 000819\nA 00000002\nL P22540\n') "$out/read"
grep -q $'^TX: \\[56\\]\\[Get\\]\\[TERM\\]\r$' "$out/log"
"$cli" --port "$device" write N FFFE70 store read N > "$out/write"
diff <(printf 'wrote N FFFE70\nstored (command C)\nN FFFE70\n') "$out/write"
status=0
"$cli" --port "$device" read Q 2> "$out/err" || status=$?
[ "$status" -eq 6 ] || { echo "reading a missing field gave status $status"; exit 1; }
# A signal ends any command with 128 + its number; monitor's own end is Ctrl-C, after which the
# sensor is back in set-up mode with the word it had.
"$cli" --port "$device" read V > /dev/null 2>&1 & pid=$!
sleep 0.3; kill -TERM "$pid"; status=0; wait "$pid" || status=$?
[ "$status" -eq 143 ] || { echo "SIGTERM during a read gave status $status"; exit 1; }
VELTRANO_TIME_SCALE=0.1 "$cli" --port "$device" monitor 3 > /dev/null 2>&1 & pid=$!
sleep 1; kill -INT "$pid"; status=0; wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "Ctrl-C during monitor gave status $status"; exit 1; }
"$cli" --port "$device" read D > "$out/after"
diff <(printf 'D 000819\n') "$out/after"
echo "1 passed, 0 failed"
