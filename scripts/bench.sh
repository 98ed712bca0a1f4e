#!/usr/bin/env bash
# Builds the benchmark and measures the conversion against writing the same bytes plainly: the
# tables of docs/performance.md, for files in code page 932 and for files in UTF-8. The
# runs' files go to a folder in memory (/dev/shm) and to one on the disk the repository is on
# (build-bench/bench-work), or only to the folders given; --encoding measures only one encoding.
# --reruns measures instead, on the disk, a first run, an unchanged rerun and a 1 % changed rerun.
# --list also times each run with a list page of every record beside the run without one.
#   bash scripts/bench.sh [--reruns] [--list] [--encoding cp932|utf-8] [folder...]
set -euo pipefail
cd "$(dirname "$0")/.."

reruns=0
if [ "${1:-}" = "--reruns" ]; then
  reruns=1
  shift
fi
list=0
if [ "${1:-}" = "--list" ]; then
  list=1
  shift
fi
encodings=(cp932 utf-8)
if [ "${1:-}" = "--encoding" ]; then
  encodings=("${2:?--encoding needs cp932 or utf-8}")
  shift 2
fi

bash scripts/packages.sh run
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DFOLIMAR_APP=OFF -DBUILD_TESTING=OFF \
  -DFOLIMAR_BENCH=ON > /dev/null
cmake --build build-bench -j"$(nproc)" --target folimar_bench

folders=("$@")
if [ $reruns -eq 1 ]; then
  [ ${#folders[@]} -gt 0 ] || folders=(build-bench/bench-work)
  for folder in "${folders[@]}"; do
    echo "== Reruns, files in $folder ($(stat -f -c %T "$(dirname "$folder")")), ${encodings[0]}"
    build-bench/bench/folimar_bench --records 100000 --runs 5 --rest 3 --reruns 1 --dir "$folder" \
      --encoding "${encodings[0]}"
  done
  exit 0
fi
if [ ${#folders[@]} -eq 0 ]; then
  [ -d /dev/shm ] && [ -w /dev/shm ] && folders+=(/dev/shm/folimar-bench)
  folders+=(build-bench/bench-work)
fi
for folder in "${folders[@]}"; do
  for encoding in "${encodings[@]}"; do
    echo "== Files in $folder ($(stat -f -c %T "$(dirname "$folder")")), $encoding"
    build-bench/bench/folimar_bench --records 10000,100000 --runs 7 --rest 3 --dir "$folder" --encoding "$encoding" \
      --list "$list"
  done
done
