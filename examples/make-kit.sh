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
    folimar.ini) { printf '%s' "$bom"; sed 's/$/\r/' "source/$name"; printf 'escape = html\r\nencoding = UTF-8\r\n'; } ;;
    products.csv) { printf '%s' "$bom"; cat "source/$name"; } ;;
    *) sed 's/charset="Shift_JIS"/charset="UTF-8"/' "source/$name" ;;
  esac > "$folder-utf8/$file"
done

# The UTF-8 kit escapes its values, as a new folder does: one description holds "&" and one "<",
# which its pages show as the text typed and its log's Field lines as the database holds them.
amp='皮がむきやすい'
lt='深い香り'
sed -i "s/$amp/$amp \& 甘い/; s/$lt/$lt <宇治>/" kit-utf8/products.csv
sed -i "s/$amp/$amp \&amp; 甘い/; s/$lt/$lt \&lt;宇治\&gt;/" expected-utf8/page002.html expected-utf8/page004.html
sed -i "/^Field(/ { s/$amp/$amp \& 甘い/; s/$lt/$lt <宇治>/; }; /Line\$ out/ { s/$amp/$amp \&amp; 甘い/; s/$lt/$lt \&lt;宇治\&gt;/; }" \
  expected-utf8/convert.log
