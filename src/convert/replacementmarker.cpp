#include "convert/replacementmarker.h"

#include "convert/encodingcheck.h"
#include "files/textreader.h"
#include "text/failure.h"
#include "text/shown.h"

namespace folimar {

std::u16string readMarker(const std::u16string& fileName, Encoding encoding) {
  TextReader file(fileName, encoding);
  refuseByteOrderMark(file, "置換テキストファイル");
  if (file.eof())
    throw Failure("置換テキストファイル" + quotedName(fileName) + " が空です（1 行目に目印を書いてください）");
  std::u16string marker = file.readLine();
  // An empty marker matches no line, so the block would silently never be used.
  if (marker.empty())
    throw Failure("置換テキストファイル" + quotedName(fileName) + " の 1 行目が空です" +
                  "（1 行目は目印です。テンプレートに書いた目印をその行に書いてください）");
  // Lines end at CR: a file saved with LF alone is one line, and its marker would never match.
  if (marker.find(u'\n') != std::u16string::npos)
    throw Failure("置換テキストファイル" + quotedName(fileName) +
                  " の目印に LF があるため、目印が見つかりません（改行を CR LF にして保存してください）");
  return marker;
}

}  // namespace folimar
