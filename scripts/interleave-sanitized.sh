#!/usr/bin/env bash
# Runs the randomized interleaving test of the window program under AddressSanitizer and
# UndefinedBehaviorSanitizer for a set time, seed after seed, and prints how many actions ran
# and how many failed. Builds in build-asan/ (its own folder); logs of failing seeds go to
# build-asan/interleave-logs/.
#
# usage: scripts/interleave-sanitized.sh [SECONDS] [FIRST_SEED] [ACTIONS_PER_SEED]
# (defaults 600, 1000 and 25; run it under nice -n 19 on a shared machine)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
seed="${2:-1000}"
actions="${3:-25}"
seeds_per_run=4  # a sanitizer stop ends its process: the seeds of one run are lost together

scripts/install-deps.sh
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANO_BUILD_BENCH=OFF \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-asan --target veltrano_app_tests veltrano-languages

logs=build-asan/interleave-logs
mkdir -p "$logs"
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8
# Qt's own allocations at exit are not this program's leaks; every other finding stops the run.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

total_actions=0
total_failures=0
total_checks=0
runs=0
first_seed="$seed"
start=$(date +%s)
end=$(( start + seconds ))
while [ "$(date +%s)" -lt "$end" ]; do
  log="$logs/seeds-$seed.log"
  status=0
  VELTRANO_INTERLEAVE_FIRST_SEED="$seed" VELTRANO_INTERLEAVE_SEEDS="$seeds_per_run" \
  VELTRANO_INTERLEAVE_ACTIONS="$actions" \
    build-asan/tests/veltrano_app_tests --gtest_filter='Interleaving.*' >"$log" 2>&1 || status=$?
  summary=$(grep -E '^interleaving: ' "$log" | tail -1 || true)
  if [ -n "$summary" ]; then
    run_actions=$(sed -E 's/.* ([0-9]+) actions, ([0-9]+) idle checks, ([0-9]+) failures.*/\1/' <<<"$summary")
    run_checks=$(sed -E 's/.* ([0-9]+) actions, ([0-9]+) idle checks, ([0-9]+) failures.*/\2/' <<<"$summary")
    run_failures=$(sed -E 's/.* ([0-9]+) actions, ([0-9]+) idle checks, ([0-9]+) failures.*/\3/' <<<"$summary")
  else
    run_actions=0
    run_checks=0
    run_failures=1  # the process stopped before its summary: a sanitizer finding or a crash
  fi
  [ "$status" -ne 0 ] && [ "$run_failures" -eq 0 ] && run_failures=1
  total_actions=$((total_actions + run_actions))
  total_checks=$((total_checks + run_checks))
  total_failures=$((total_failures + run_failures))
  runs=$((runs + 1))
  if [ "$run_failures" -eq 0 ]; then
    rm -f "$log"
  else
    echo "seeds $seed to $((seed + seeds_per_run - 1)): $run_failures failure(s), see $log"
  fi
  echo "after $(( $(date +%s) - start )) s: $total_actions actions, $total_checks idle checks, $total_failures failures"
  seed=$((seed + seeds_per_run))
done
echo "interleaving under AddressSanitizer and UndefinedBehaviorSanitizer: $runs runs, $((runs * seeds_per_run)) seeds" \
     "($first_seed to $((seed - 1))), $total_actions actions, $total_checks idle checks, $total_failures failures in $(( $(date +%s) - start )) s"
[ "$total_failures" -eq 0 ]
