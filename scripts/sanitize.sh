#!/usr/bin/env bash
# Runs the tests under the sanitizers, each in a build folder of its own:
#   asan (default): AddressSanitizer + UndefinedBehaviorSanitizer in build-asan/; every suite of the
#         core, CLI and window tests once, then the randomized interleaving test seed after seed.
#   tsan: ThreadSanitizer in build-tsan/; every suite of the core and CLI tests (the link, its
#         worker thread and the simulated sensor), then the interleaving test seed after seed.
# Each suite prints a line with its tests, failures and sanitizer reports; the interleaving part
# prints "N actions, M idle checks, K failures" (and under tsan the number of reports). Any failed
# test, sanitizer report, crash or missing summary makes the exit status non-zero. Logs of what
# failed stay in BUILD/sanitize-logs/. Runs unattended and under nice; it is a tool of its own,
# not part of scripts/test.sh.
#
# usage: scripts/sanitize.sh [asan|tsan] [SECONDS] [FIRST_SEED] [ACTIONS_PER_SEED]
#   SECONDS of interleaving (default 600; 0 skips it), seeds from FIRST_SEED (default 1000),
#   ACTIONS_PER_SEED (default 25).
# environment: VELTRANO_SANITIZE_SUITES=0 skips the suites, VELTRANO_SANITIZE_JOBS (default 2)
#   the build's jobs, VELTRANO_INTERLEAVE_FILTER the interleaving test (default
#   Interleaving.RandomActions*).
set -euo pipefail
cd "$(dirname "$0")/.."
exec </dev/null
# Other people build on this machine too: never run above nice 10.
if [ "$(nice)" -lt 10 ]; then exec nice -n $((10 - $(nice))) "$0" "$@"; fi

mode="${1:-asan}"
seconds="${2:-600}"
seed="${3:-1000}"
actions="${4:-25}"
jobs="${VELTRANO_SANITIZE_JOBS:-2}"
interleave_filter="${VELTRANO_INTERLEAVE_FILTER:-Interleaving.RandomActions*}"
seeds_per_run=4       # a sanitizer stop ends its process: the seeds of one run are lost together
suite_limit=1800      # seconds one suite may take under a sanitizer before it counts as hung

case "$mode" in
  asan)
    build=build-asan
    # GCC 12 wrongly sees uninitialised members in the standard library's <regex> once the
    # sanitizers instrument it (-Wmaybe-uninitialized); the program's own code has no such warning.
    flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -Wno-maybe-uninitialized"
    programs=(veltrano_core_tests veltrano_cli_tests veltrano_app_tests)
    name="AddressSanitizer and UndefinedBehaviorSanitizer"
    # Reports stop their process at once; the suite's line counts them.
    export ASAN_OPTIONS="abort_on_error=1:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    report_pattern='ERROR: (AddressSanitizer|LeakSanitizer)|runtime error: '
    ;;
  tsan)
    build=build-tsan
    flags="-fsanitize=thread -fno-omit-frame-pointer"
    programs=(veltrano_core_tests veltrano_cli_tests)
    name="ThreadSanitizer"
    # Every report is printed and the process goes on; a report makes its exit status 66.
    export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan-suppressions.txt:halt_on_error=0:exitcode=66:second_deadlock_stack=1:history_size=4"
    report_pattern='WARNING: ThreadSanitizer: '
    ;;
  *)
    echo "usage: $0 [asan|tsan] [SECONDS] [FIRST_SEED] [ACTIONS_PER_SEED]" >&2
    exit 2
    ;;
esac

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANO_BUILD_BENCH=OFF \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="${flags%% *}" >/dev/null
cmake --build "$build" -j "$jobs" --target veltrano_core_tests veltrano_cli_tests veltrano_app_tests veltrano-languages

logs="$build/sanitize-logs"
rm -rf "$logs"
mkdir -p "$logs"
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8

# Counts in a log: lines matching an extended regular expression.
count() { grep -cE "$1" "$2" || true; }

# Sets the leak check for a program: Qt's own allocations at exit are not this program's leaks,
# so it is off for the window tests only.
leak_option() {
  [ "$mode" = asan ] || return 0
  if [ "$1" = veltrano_app_tests ]; then echo ":detect_leaks=0"; else echo ":detect_leaks=1"; fi
}

total_tests=0
total_failures=0
total_reports=0

# Runs one suite in a process of its own, so that a sanitizer stop costs only that suite, and
# prints its line. Tests counted as run are those started; a test that started and neither
# passed nor was skipped failed.
run_suite() {
  local program="$1" suite="$2"
  local log="$logs/$program-${suite//\//_}.log"
  local status=0
  ASAN_OPTIONS="${ASAN_OPTIONS:-}$(leak_option "$program")" \
    timeout -k 10 "$suite_limit" "$build/tests/$program" --gtest_filter="$suite.*" >"$log" 2>&1 || status=$?
  local run ok skipped reports failures
  run=$(count '^\[ RUN      \]' "$log")
  ok=$(count '^\[       OK \]' "$log")
  skipped=$(count '^\[  SKIPPED \]' "$log")
  reports=$(count "$report_pattern" "$log")
  failures=$((run - ok - skipped))
  local note=""
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    note=" (hung: stopped after $suite_limit s)"
    [ "$failures" -gt 0 ] || failures=1
  elif [ "$status" -ne 0 ] && [ "$failures" -eq 0 ] && [ "$reports" -eq 0 ]; then
    note=" (exit status $status)"
    failures=1
  fi
  total_tests=$((total_tests + run))
  total_failures=$((total_failures + failures))
  total_reports=$((total_reports + reports))
  printf 'suite %-45s %4d tests, %d failures, %d sanitizer reports%s\n' "$suite ($program)" "$run" "$failures" \
         "$reports" "$note"
  if [ "$failures" -eq 0 ] && [ "$reports" -eq 0 ]; then rm -f "$log"; else echo "  see $log"; fi
}

# The suites of a test program as GoogleTest lists them ("Suite." lines, parameterized ones
# with a comment after them).
suites_of() {
  "$build/tests/$1" --gtest_list_tests 2>"$logs/list-$1.log" | grep -E '^[^ ]' | sed -E 's/\.( .*)?$//'
}

if [ "${VELTRANO_SANITIZE_SUITES:-1}" != 0 ]; then
  for program in "${programs[@]}"; do
    suites=$(suites_of "$program" || true)
    if [ -z "$suites" ]; then
      echo "$program lists no suites: see $logs/list-$program.log"
      total_failures=$((total_failures + 1))
      continue
    fi
    while read -r suite; do run_suite "$program" "$suite"; done <<<"$suites"
  done
  echo "suites under $name: $total_tests tests, $total_failures failures, $total_reports sanitizer reports"
fi

total_actions=0
total_checks=0
interleave_failures=0
interleave_reports=0
runs=0
first_seed="$seed"
start=$(date +%s)
end=$((start + seconds))
while [ "$(date +%s)" -lt "$end" ]; do
  log="$logs/seeds-$seed.log"
  status=0
  ASAN_OPTIONS="${ASAN_OPTIONS:-}$(leak_option veltrano_app_tests)" \
  VELTRANO_INTERLEAVE_FIRST_SEED="$seed" VELTRANO_INTERLEAVE_SEEDS="$seeds_per_run" \
  VELTRANO_INTERLEAVE_ACTIONS="$actions" \
    timeout -k 10 "$suite_limit" "$build/tests/veltrano_app_tests" --gtest_filter="$interleave_filter" \
    >"$log" 2>&1 || status=$?
  summary=$(grep -E '^interleaving: ' "$log" | tail -1 || true)
  form='.* ([0-9]+) actions, ([0-9]+) idle checks, ([0-9]+) failures.*'
  if [[ "$summary" =~ $form ]]; then
    run_actions=${BASH_REMATCH[1]}
    run_checks=${BASH_REMATCH[2]}
    run_failures=${BASH_REMATCH[3]}
  else
    run_actions=0
    run_checks=0
    run_failures=1  # the process stopped before its summary: a sanitizer stop, a crash or a hang
  fi
  run_reports=$(count "$report_pattern" "$log")
  # A report under tsan lets the process go on and end with status 66: that is the report's
  # count, not a failure of its own; any other bad status is.
  if [ "$status" -ne 0 ] && [ "$run_failures" -eq 0 ] && [ "$run_reports" -eq 0 ]; then run_failures=1; fi
  total_actions=$((total_actions + run_actions))
  total_checks=$((total_checks + run_checks))
  interleave_failures=$((interleave_failures + run_failures))
  interleave_reports=$((interleave_reports + run_reports))
  runs=$((runs + 1))
  if [ "$run_failures" -eq 0 ] && [ "$run_reports" -eq 0 ]; then
    rm -f "$log"
  else
    echo "seeds $seed to $((seed + seeds_per_run - 1)): $run_failures failure(s), $run_reports sanitizer report(s)," \
         "see $log; again with: QT_QPA_PLATFORM=offscreen VELTRANO_INTERLEAVE_FIRST_SEED=$seed" \
         "VELTRANO_INTERLEAVE_SEEDS=$seeds_per_run VELTRANO_INTERLEAVE_ACTIONS=$actions" \
         "$build/tests/veltrano_app_tests --gtest_filter='$interleave_filter'"
  fi
  echo "after $(($(date +%s) - start)) s: $total_actions actions, $total_checks idle checks," \
       "$interleave_failures failures, $interleave_reports sanitizer reports"
  seed=$((seed + seeds_per_run))
done
if [ "$seconds" -gt 0 ]; then
  echo "interleaving under $name: $runs runs, $((runs * seeds_per_run)) seeds ($first_seed to $((seed - 1)))" \
       "in $(($(date +%s) - start)) s: $total_actions actions, $total_checks idle checks, $interleave_failures failures;" \
       "$interleave_reports sanitizer reports"
fi
[ "$total_failures" -eq 0 ] && [ "$total_reports" -eq 0 ] && [ "$interleave_failures" -eq 0 ] &&
  [ "$interleave_reports" -eq 0 ]
