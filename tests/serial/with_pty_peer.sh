#!/usr/bin/env bash
# Runs the serial layer's peer tests against veltrano-pty-peer on a pseudo-terminal.
# Usage: with_pty_peer.sh PEER TEST-PROGRAM [WINE-RUN PREFIX]
# With WINE-RUN (cmake/wine-run.sh) and its wine prefix, the test program is a Windows one and
# reaches the pseudo-terminal as COM20, a link in the prefix's dosdevices folder.
set -euo pipefail
peer=$1
test=$2
out=$(mktemp -d)
trap 'kill "$peerpid" 2>/dev/null || true; wait "$peerpid" 2>/dev/null || true; rm -rf "$out"' EXIT
if [ $# -ge 4 ]; then
  prefix=$4
  "$3" "$prefix" cmd /c exit  # makes the prefix if this is the first program in it
  link=$prefix/dosdevices/com20
  port=COM20
  run=("$3" "$prefix" "$test")
else
  link=$out/peer
  port=$link
  run=("$test")
fi
"$peer" "$link" > "$out/ready" &
peerpid=$!
for _ in $(seq 100); do [ -s "$out/ready" ] && break; sleep 0.05; done
[ -s "$out/ready" ] || { echo "the peer did not start"; exit 1; }
VELTRANO_PEER_PORT=$port "${run[@]}"
