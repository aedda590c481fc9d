#!/usr/bin/env bash
# Configures and builds the project into build/ (Ninja, warnings on): everything, or only the
# targets named (scripts/build.sh veltrano veltrano-cli).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build build -j "$(nproc)" "${targets[@]}"
