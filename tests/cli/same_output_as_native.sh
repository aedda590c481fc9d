#!/usr/bin/env bash
# The Windows command-line program under wine against the native one, both on the in-process
# simulated sensor: every run must print the same, exit the same and write the same file.
# Usage: same_output_as_native.sh WINDOWS-CLI NATIVE-CLI SETTINGS WINE-RUN PREFIX
set -euo pipefail
windows_cli=$1
native_cli=$2
settings=$3
wine_run=$4
prefix=$5
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir "$out/windows" "$out/native"
windows_settings=$(WINEPREFIX=$prefix WINEDEBUG=-all winepath -w "$settings")
export VELTRANO_TIME_SCALE=0.2
runs=(
  "--port sim:1 info"
  "--port sim:2 read V D A L N"
  "--port sim:1 backup sensor.dat"
  "--port sim:1 restore sensor.dat"
  "--port sim:2 write N FFFE70 store read N"
  "--port sim:2 raw 56,41,0D"
  "--port sim:2 --sim-fault silent connect"
  "--port sim:1 read J"
  "--port COM0 info"
)
failed=0
for index in "${!runs[@]}"; do
  read -r -a args <<< "${runs[$index]}"
  status_native=0
  (cd "$out/native" && VELTRANO_SETTINGS=$settings "$native_cli" "${args[@]}" > out 2> err) || status_native=$?
  status_windows=0
  (cd "$out/windows" && VELTRANO_SETTINGS=$windows_settings "$wine_run" "$prefix" "$windows_cli" "${args[@]}" > out 2> err </dev/null) ||
    status_windows=$?
  for stream in out err; do
    if ! diff <(tr -d '\r' < "$out/native/$stream") <(tr -d '\r' < "$out/windows/$stream") > "$out/diff"; then
      echo "veltrano-cli ${runs[$index]}: the std$stream of Windows (>) differs from Linux (<):"
      cat "$out/diff"
      failed=$((failed + 1))
    fi
  done
  if [ "$status_native" -ne "$status_windows" ]; then
    echo "veltrano-cli ${runs[$index]}: exit status $status_windows on Windows, $status_native on Linux"
    failed=$((failed + 1))
  fi
done
cmp "$out/native/sensor.dat" "$out/windows/sensor.dat" || failed=$((failed + 1))
[ "$failed" -eq 0 ] || exit 1
echo "${#runs[@]} passed, 0 failed"
