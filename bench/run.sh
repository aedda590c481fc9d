#!/usr/bin/env bash
# Builds (Release) and runs the benchmarks, printing their figures.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANO_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target veltrano-bench-link veltrano-bench-magnet veltrano-bench-transfer veltrano-bench-ports
./build-bench/bench/veltrano-bench-link "${1:-3}"
echo
./build-bench/bench/veltrano-bench-magnet "${2:-30}"
echo
./build-bench/bench/veltrano-bench-transfer
echo
./build-bench/bench/veltrano-bench-ports "${3:-1}"
