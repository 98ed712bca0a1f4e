#!/usr/bin/env bash
# Writes the sample kit (kit/) and the results it must give (expected/) in code page 932 with
# CR LF line ends, from the readable UTF-8 sources under source/.
set -euo pipefail
cd "$(dirname "$0")"

rm -rf kit expected
(cd source && find . -type f) | sort | while read -r name; do
  name="${name#./}"
  mkdir -p "$(dirname "$name")"
  sed 's/$/\r/' "source/$name" | iconv -f UTF-8 -t CP932 > "$name"
done
