#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds
# (default 20), starting from the seeds in fuzz/corpus/<target>/. What a run learns is kept in
# build-fuzz/corpus/<target>/ for the next run; a fault leaves its input in
# build-fuzz/artifacts/ and makes the script fail. The folders are given whole, since a target may
# work in a folder of its own.
# Usage: scripts/fuzz.sh [seconds] [target...]   targets: items codepage exchangetag inifile pathguard
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(items codepage exchangetag inifile pathguard)

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DFOLIMAR_FUZZ=ON -DFOLIMAR_APP=OFF -DBUILD_TESTING=OFF -DFOLIMAR_WERROR=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/%/_fuzz}"

mkdir -p build-fuzz/artifacts
status=0
for target in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$target"
  echo "== $target: ${seconds} s"
  if ! UBSAN_OPTIONS=print_stacktrace=1 "build-fuzz/fuzz/${target}_fuzz" \
      -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$PWD/build-fuzz/artifacts/${target}-" \
      "$PWD/build-fuzz/corpus/$target" "$PWD/fuzz/corpus/$target" 2>"build-fuzz/$target.log"; then
    tail -n 60 "build-fuzz/$target.log"
    echo "== $target FAILED: input in build-fuzz/artifacts/, log in build-fuzz/$target.log"
    status=1
    continue
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "build-fuzz/$target.log" || true
done
exit $status
