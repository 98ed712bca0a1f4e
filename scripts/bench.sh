#!/usr/bin/env bash
# Builds the benchmark and measures the conversion against writing the same bytes plainly: the
# table of README's Performance section. The runs' files go to the folder given, or to a fresh
# folder in /dev/shm (memory) when there is one, else in build-bench.
#   bash scripts/bench.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/packages.sh run
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DFOLIMAR_WINDOWS=OFF -DFOLIMAR_BENCH=ON > /dev/null
cmake --build build-bench -j"$(nproc)" --target folimar_bench

folder=${1:-}
if [ -z "$folder" ]; then
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then folder=/dev/shm/folimar-bench; else folder=build-bench/bench-work; fi
fi
exec build-bench/bench/folimar_bench --records 10000,100000 --runs 7 --rest 3 --dir "$folder"
