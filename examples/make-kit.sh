#!/usr/bin/env bash
# Writes the sample kit and the results it must give, from the readable UTF-8 sources under
# source/: kit/ and expected/ in code page 932 with CR LF line ends, as files from Windows are;
# kit-utf8/ and expected-utf8/ as a Linux user has them: UTF-8 with LF line ends, a byte-order
# mark on the database as a spreadsheet's "CSV UTF-8" export writes it, pages that name UTF-8 as
# their charset, and a folimar.ini that chooses UTF-8, as the program writes it (UTF-8 with a
# byte-order mark and CR LF).
set -euo pipefail
cd "$(dirname "$0")"

bom=$'\xEF\xBB\xBF'
rm -rf kit expected kit-utf8 expected-utf8
(cd source && find . -type f) | sort | while read -r name; do
  name="${name#./}"
  folder="$(dirname "$name")"
  file="$(basename "$name")"
  mkdir -p "$folder" "$folder-utf8"
  sed 's/$/\r/' "source/$name" | iconv -f UTF-8 -t CP932 > "$name"
  case "$file" in
    folimar.ini) { printf '%s' "$bom"; sed 's/$/\r/' "source/$name"; printf 'encoding = UTF-8\r\n'; } ;;
    products.csv) { printf '%s' "$bom"; cat "source/$name"; } ;;
    *) sed 's/charset="Shift_JIS"/charset="UTF-8"/' "source/$name" ;;
  esac > "$folder-utf8/$file"
done
