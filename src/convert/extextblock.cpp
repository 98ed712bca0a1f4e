#include "convert/extextblock.h"

#include <vector>

#include "convert/exchangetag.h"
#include "text/codepage.h"
#include "text/failure.h"
#include "text/textfile.h"
#include "text/textops.h"

namespace folimar {
namespace {

// The block lines with the text before the marker in front of the first and the text after it
// behind the last. Built in memory: a file in the working folder would gain nothing and could
// overwrite one of the user's.
std::vector<std::u16string> buildBlock(const std::u16string& fileName, std::u16string_view before,
                                       std::u16string_view after) {
  TextReader file(fileName);
  auto tooShort = [&] {
    return Failure("置換テキストファイル" + quotedName(fileName) +
                   " にブロックがありません（1 行目が目印、2 行目からがブロックです）");
  };
  if (file.eof()) throw tooShort();
  file.readLine();  // the marker
  if (file.eof()) throw tooShort();

  std::vector<std::u16string> lines;
  while (!file.eof()) lines.push_back(file.readLine());
  lines.front().insert(0, before);
  lines.back().append(after);
  return lines;
}

}  // namespace

bool extextblock(std::u16string_view line, const ReplacementList& replacements,
                 const Table& titles, const Table& fields, TextWriter& page, TextWriter& log) {
  bool written = false;
  for (int k = 1; k <= members::EXTEXTMAX; ++k) {
    const std::u16string& marker = replacements.extextsrc[k];
    if (marker.empty()) continue;
    std::size_t pos = instr(1, line, marker);
    if (pos == 0) continue;

    std::vector<std::u16string> block =
        buildBlock(replacements.extextfile[k], mid(line, 1, pos - 1), mid(line, pos + marker.size()));
    for (const std::u16string& b : block) {
      log.text(u"    Line$ extext = ").text(b).endLine();
      std::u16string out = expandLine(b, titles, fields);
      page.line(out);
      log.text(u"    Line$ out    = ").text(out).endLine();
    }
    written = true;
  }
  return written;
}

}  // namespace folimar
