#!/usr/bin/env bash
# Runs every command example of README.md as a reader types it, and fails naming the example
# that does not work.
#
# Which lines are examples: inside a ```sh block, a line whose first word starts with "build/"
# (a program of the build tree). Each runs verbatim with bash, in order, in one scratch folder
# whose "build" is the build tree under test, so the files the examples write (a log, a backup
# that a later example restores) land there. Lines of scripts/ and cmake (they install packages,
# build, or open the window) are not examples; README says so before its examples.
# An example whose comment says "Ctrl-C ends" serves or streams until stopped: it gets SIGINT,
# as from Ctrl-C, once it is under way (it printed a line, or a simulated sensor stored what it
# sent: on a pseudo-terminal, which cannot restart the sensor, monitor's stream never comes),
# and must then end with status 0.
# A port that names a device (a path below /dev, or a COM number, which the build's settings
# map to /dev/ttyS*, /dev/ttyUSB* or /dev/ttyACM*) is a simulated type-2 sensor of veltrano-sim
# on a pseudo-terminal given that name, in a private /dev of a mount namespace of this test:
# this needs root and a system that allows the mounts; without them those examples are skipped,
# and the test says so (status 77).
#
# usage: readme_examples.sh REPOSITORY BUILD_DIR
set -euo pipefail

# The examples: "LINE<TAB>TEXT", one a line.
examples() {
  awk '/^```/ { inside = ($0 == "```sh"); next }
       inside && $1 ~ /^build\// { print NR "\t" $0 }' "$repo/README.md"
}

# The command part of an example, without its comment.
command_part() { sed -E 's/[[:space:]]+#.*$//' <<<"$1"; }

# The devices an example's ports name, one a line.
devices_of() {
  local words word next=0
  read -ra words <<<"$(command_part "$1")"
  for word in "${words[@]}"; do
    if [ "$next" = 1 ]; then
      next=0
      if [[ $word =~ ^[0-9]+$ ]]; then
        if ((word >= 1 && word <= 32)); then echo "/dev/ttyS$((word - 1))"
        elif ((word >= 33 && word <= 64)); then echo "/dev/ttyUSB$((word - 33))"
        elif ((word >= 65 && word <= 96)); then echo "/dev/ttyACM$((word - 65))"
        fi
      fi
    fi
    [ "$word" = --port ] && next=1
    [[ $word == /dev/* ]] && echo "$word"
  done
  return 0
}

# Waits for the first line of FILE while PID runs; the line, or nothing when it ended first.
first_line() {
  local file=$1 pid=$2
  until [ -s "$file" ] && grep -q . "$file"; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  head -n 1 "$file"
}

sims=()
sim_outputs=()
stop_sims() { local pid; for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done; sims=(); }

# How many times the simulated sensors reported their stored fields.
stores() { cat "${sim_outputs[@]}" /dev/null | grep -c '^stored ' || true; }

# The simulated sensors whose stored configuration word (D) carries the continuous-output flag:
# an example left one streaming instead of in set-up mode.
left_streaming() {
  local file word
  for file in "${sim_outputs[@]}"; do
    word=$(grep '^stored ' "$file" | tail -n 1 | tr ' ' '\n' | sed -n 's/^D=//p')
    [ -z "$word" ] || [ $((0x$word & 0x40000)) -eq 0 ] || echo "$(head -n 1 "$file") (D=$word)"
  done
}

# Waits until the example with output FILE and process PID is under way; false when it ended first.
under_way() {
  local file=$1 pid=$2 before
  before=$(stores)
  until grep -q . "$file" || [ "$(stores)" -gt "$before" ]; do
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
}

# Starts a simulated type-2 sensor on a pseudo-terminal; sets $sim_device.
start_sim() {
  local out
  out=$(mktemp "$work/sim.XXXXXX")
  "$build/bin/veltrano-sim" --type 2 --report-stored >"$out" 2>&1 &
  sims+=($!)
  sim_outputs+=("$out")
  sim_device=$(first_line "$out" $!)
  [ -c "$sim_device" ] || { echo "FAIL: the simulator started no pseudo-terminal: $(cat "$out")" >&2; exit 1; }
}

# In the private /dev: a simulated sensor under each name. Names below /dev/pts are the
# pseudo-terminals' own: this /dev/pts is a fresh instance, numbered from 0, so sensors are
# started until one has the name.
map_devices() {
  local name wanted=()
  mapfile -t wanted < <(printf '%s\n' "$@" | sort -u)
  for name in "${wanted[@]}"; do
    [[ $name == /dev/pts/* ]] || continue
    [[ ${name#/dev/pts/} =~ ^[0-9]+$ ]] || { echo "FAIL: no pseudo-terminal can be named $name" >&2; exit 1; }
    while [ ! -e "$name" ]; do start_sim; done
    echo "$name: a simulated type-2 sensor"
  done
  for name in "${wanted[@]}"; do
    [[ $name == /dev/pts/* ]] && continue
    start_sim
    rm -f "$name"
    ln -s "$sim_device" "$name"
    echo "$name: a simulated type-2 sensor on $sim_device"
  done
}

# Replaces /dev with a folder of links to the system's entries, and /dev/pts with a fresh
# instance, so that names can be added and pseudo-terminals numbered without touching the system's.
# False, with /dev as it was, when the system does not allow it (a container may refuse the mounts).
private_dev() {
  local entry name
  mkdir -p "$work/system-dev"
  mount --rbind /dev "$work/system-dev" || return 1
  mount -t tmpfs -o mode=0755 veltrano-test-dev /dev || return 1
  for entry in "$work"/system-dev/* "$work"/system-dev/.[!.]*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    name=${entry##*/}
    case $name in pts | ptmx) continue ;; esac
    ln -s "$entry" "/dev/$name"
  done
  mkdir /dev/pts
  if ! mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 veltrano-test-pts /dev/pts; then
    umount -l /dev
    return 1
  fi
  ln -s pts/ptmx /dev/ptmx
}

run_example() {  # line text
  local line=$1 text=$2 out=$work/output status=0 pid streaming before
  echo "README.md:$line: $text"
  before=$(left_streaming)
  if [[ $text == *"Ctrl-C ends"* ]]; then
    # Its own process group, as a terminal's foreground job: Ctrl-C reaches all of it.
    # No time scale: a stream given up on before the Ctrl-C would end it otherwise.
    VELTRANO_TIME_SCALE=1 setsid bash -c "$text" >"$out" 2>&1 </dev/null &
    pid=$!
    under_way "$out" "$pid" && kill -INT -- "-$pid" 2>/dev/null
    wait "$pid" || status=$?
  else
    bash -c "$text" >"$out" 2>&1 </dev/null || status=$?
  fi
  sed 's/^/    /' "$out"
  streaming=$(left_streaming)
  [ "$streaming" != "$before" ] || streaming=
  if [ "$status" -ne 0 ] || [ -n "$streaming" ]; then
    echo "FAIL: README.md:$line: status $status${streaming:+, left the sensor streaming: $streaming}: $text" >&2
    failed+=("README.md:$line: $text")
  fi
}

run_all() {  # with_devices (1/0)
  local with_devices=$1 line text needs skipped=() all_devices=()
  failed=()
  mkdir -p "$work/run" "$work/home/.config"
  ln -sfn "$build" "$work/run/build"
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config VELTRANO_TIME_SCALE=0.1
  unset VELTRANO_SETTINGS VELTRANO_PROFILE DISPLAY WAYLAND_DISPLAY
  if [ "$with_devices" = 1 ] && ! private_dev; then
    echo "no private /dev: the system refused its mounts"
    with_devices=0
  fi
  if [ "$with_devices" = 1 ]; then
    while IFS=$'\t' read -r line text; do mapfile -t -O "${#all_devices[@]}" all_devices < <(devices_of "$text"); done < <(examples)
    [ ${#all_devices[@]} -eq 0 ] || map_devices "${all_devices[@]}"
  fi
  cd "$work/run"
  while IFS=$'\t' read -r line text; do
    needs=$(devices_of "$text")
    if [ "$with_devices" = 0 ] && [ -n "$needs" ]; then
      skipped+=("README.md:$line: $text")
      continue
    fi
    run_example "$line" "$text"
  done < <(examples)
  stop_sims
  if [ ${#failed[@]} -gt 0 ]; then
    printf 'FAIL: this README example does not work as written: %s\n' "${failed[@]}" >&2
    exit 1
  fi
  if [ ${#skipped[@]} -gt 0 ]; then
    echo "SKIPPED (a device name needs a private /dev: run as root, where mounts are allowed):"
    printf '  %s\n' "${skipped[@]}"
    exit 77
  fi
  echo "every README example works"
}

if [ "${1:-}" = --inside ]; then
  shift
  repo=$1 build=$2 work=$3
  trap stop_sims EXIT
  run_all 1
  exit 0
fi

repo=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
[ -n "$(examples)" ] || { echo "FAIL: README.md has no command examples" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$(id -u)" -eq 0 ] && unshare --mount --propagation private true 2>/dev/null; then
  status=0
  unshare --mount --propagation private bash "$self" --inside "$repo" "$build" "$work" || status=$?
  exit "$status"
fi
trap 'stop_sims; rm -rf "$work"' EXIT
run_all 0
