#!/usr/bin/env bash
# Builds the benchmark and measures the conversion against writing the same bytes plainly: the
# tables of README's Performance section. The runs' files go to a folder in memory (/dev/shm)
# and to one on the disk the repository is on (build-bench/bench-work), or only to the folder
# given.
#   bash scripts/bench.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/packages.sh run
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DFOLIMAR_WINDOWS=OFF -DBUILD_TESTING=OFF \
  -DFOLIMAR_BENCH=ON > /dev/null
cmake --build build-bench -j"$(nproc)" --target folimar_bench

folders=("$@")
if [ ${#folders[@]} -eq 0 ]; then
  [ -d /dev/shm ] && [ -w /dev/shm ] && folders+=(/dev/shm/folimar-bench)
  folders+=(build-bench/bench-work)
fi
for folder in "${folders[@]}"; do
  echo "== Files in $folder ($(stat -f -c %T "$(dirname "$folder")"))"
  build-bench/bench/folimar_bench --records 10000,100000 --runs 7 --rest 3 --dir "$folder"
done
