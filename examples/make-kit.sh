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

# The UTF-8 kit also makes a list page: every product by price, each linked to its page.
cat > kit-utf8/list.html <<'LIST'
<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="UTF-8">
<title>名産品カタログ 一覧</title>
</head>
<body>
<h1>名産品カタログ（<&3>の安い順）</h1>
<ul>
<!--folimar:each-->
<li><a href="page<%0*3>.html"><%1></a>（<&2>: <%2>）<%3>円</li>
<!--folimar:end-->
</ul>
</body>
</html>
LIST
cat > expected-utf8/index.html <<'LIST'
<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="UTF-8">
<title>名産品カタログ 一覧</title>
</head>
<body>
<h1>名産品カタログ（価格の安い順）</h1>
<ul>
<li><a href="page002.html">みかん</a>（産地: 愛媛県,松山市）80円</li>
<li><a href="page001.html">りんご</a>（産地: 青森県,弘前市）120円</li>
<li><a href="page003.html">ソース煎餅</a>（産地: 東京都,台東区）250円</li>
<li><a href="page004.html">抹茶</a>（産地: 京都府,宇治市）1500円</li>
</ul>
</body>
</html>
LIST
for ini in kit-utf8/folimar.ini expected-utf8/folimar.ini; do
  sed -i 's/^escape = html\r$/lstfilename = list.html\r\nlstoutfilename = index.html\r\nlstsortnum = 3\r\n&/' "$ini"
done
sed -i 's/^====================$/List file = index.html\n&/' expected-utf8/convert.log
