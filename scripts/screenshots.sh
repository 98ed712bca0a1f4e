#!/usr/bin/env bash
# Takes README's pictures of the two windows from the real program on Qt's offscreen platform,
# with the sample kit loaded: docs/frmsetting.png and docs/frmextext.png.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"

bash scripts/packages.sh test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build "$build" -j"$(nproc)" --target folimar_screenshots
mkdir -p docs
QT_QPA_PLATFORM=offscreen "$build/tests/app/folimar_screenshots" examples/kit docs
echo "Wrote docs/frmsetting.png and docs/frmextext.png"
