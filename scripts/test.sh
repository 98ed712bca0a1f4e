#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs every test;
# non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/packages.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DFOLIMAR_WERROR=ON
cmake --build build -j"$(nproc)"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)"

# The same tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the windows' tests
# under ThreadSanitizer, then a short run of each fuzz target.
bash scripts/sanitize.sh
bash scripts/tsan.sh
bash scripts/fuzz.sh 20
