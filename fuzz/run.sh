#!/usr/bin/env bash
# Builds the fuzz harnesses with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs each for a set time, one after the other; prints the executions and
# findings of each. Usage: fuzz/run.sh [SECONDS_EACH] [HARNESS...]   (default 60 s, all of them)
# A finding (an input that crashed, leaked, ran out of memory or time) is kept in
# build-fuzz/findings/<harness>/; the exit status is 1 then. An input counts as hanging after
# 60 s: libFuzzer measures wall time, and on a loaded machine at low priority a quick input was
# seen stalled for 14 s. Inputs that took over 10 s without failing are kept there too but counted
# apart, with the time they take when run again.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=build-fuzz
if ! command -v clang++ > /dev/null; then
  echo "fuzz/run.sh needs clang (apt-get install clang)"; exit 2
fi
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVELTRANO_BUILD_GUI=OFF -DVELTRANO_BUILD_TESTS=OFF -DVELTRANO_BUILD_BENCH=OFF -DVELTRANO_BUILD_FUZZERS=ON \
  -DCMAKE_CXX_FLAGS="$sanitizers -fsanitize=fuzzer-no-link" > /dev/null
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(backup_file table_file settings_file catalogue text_format numbers_and_bytes
                                         field_replies link_replies cli_options)
cmake --build "$build" --target "${harnesses[@]/#/fuzz_}" > /dev/null
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1
total=0
printf '%-18s %14s %9s %5s\n' harness executions findings slow
for name in "${harnesses[@]}"; do
  corpus="$build/corpus/$name"
  findings="$build/findings/$name"
  mkdir -p "$corpus" "$findings"
  [ -d "fuzz/seeds/$name" ] && cp -n fuzz/seeds/"$name"/* "$corpus"/ 2> /dev/null || true
  log="$build/findings/$name.log"
  "$build/fuzz/fuzz_$name" "$corpus" -max_total_time="$seconds" -print_final_stats=1 -timeout=60 \
    -rss_limit_mb=2048 -artifact_prefix="$findings/" > "$log" 2>&1 || true
  executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  found=$(find "$findings" -type f ! -name 'slow-unit-*' | wc -l)
  slow=$(find "$findings" -type f -name 'slow-unit-*' | wc -l)
  total=$((total + found))
  printf '%-18s %14s %9s %5s\n' "$name" "${executions:-0}" "$found" "$slow"
  for unit in $(find "$findings" -type f -name 'slow-unit-*'); do
    again=$("$build/fuzz/fuzz_$name" "$unit" 2>&1 | grep -o 'in [0-9]* ms' || echo "failed")
    echo "  slow: $unit, run again: $again"
  done
done
[ "$total" -eq 0 ]
