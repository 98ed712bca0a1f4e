#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it in a scratch copy of the sample
# kit, so that pressing 変換開始 writes pages and a log there and never into the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"

bash scripts/packages.sh run
# Only the program: the tests, benchmark and fuzz targets are the test command's business.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build -j"$(nproc)" --target folimar

sample="${XDG_STATE_HOME:-$HOME/.local/state}/folimar-sample"
mkdir -p "$sample"
# A fresh kit each time; pages and logs of earlier runs are simply overwritten by the next one.
cp -f examples/kit/* "$sample"/
echo "Sample kit in $sample"
cd "$sample"
exec "$repo/build/folimar"
