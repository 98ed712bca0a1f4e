#include "convert/extextblock.h"

#include <vector>

#include "convert/exchangetag.h"
#include "text/codepage.h"
#include "text/failure.h"
#include "text/textfile.h"
#include "text/textops.h"

namespace folimar {
namespace {

// The lines of a replacement-text file: the marker, then the block. Read only when the kept lines
// are not those of the file as it is now; nothing of it is written before all of it is read.
const std::vector<std::u16string>& blockFileLines(const std::u16string& fileName, KeptLines& kept) {
  if (kept.current(fileName)) return kept.lines();
  TextReader file(fileName);
  kept.restart(file);
  while (!file.eof()) kept.add(file.readLine());
  kept.finish();
  return kept.lines();
}

// Writes the block with the text before the marker in front of its first line and the text after
// it behind its last. Built in memory: a file in the working folder would gain nothing and could
// overwrite one of the user's.
void writeBlock(const std::u16string& fileName, std::u16string_view before, std::u16string_view after,
                KeptLines& kept, const Table& titles, const Table& fields, TextWriter& page,
                TextWriter& log) {
  const std::vector<std::u16string>& lines = blockFileLines(fileName, kept);
  if (lines.size() < 2) {
    throw Failure("置換テキストファイル" + quotedName(fileName) +
                  " にブロックがありません（1 行目が目印、2 行目からがブロックです）");
  }
  std::u16string joined;
  std::string out;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::u16string_view b = lines[i];
    if (i == 1 || i + 1 == lines.size()) {
      joined.clear();
      if (i == 1) joined += before;
      joined += b;
      if (i + 1 == lines.size()) joined += after;
      b = joined;
    }
    log.bytes("    Line$ extext = ").text(b).endLine();
    // Encoded once for the page and the log.
    out.clear();
    codepage::encodeAppend(expandLine(b, titles, fields), out);
    page.bytes(out).endLine();
    log.bytes("    Line$ out    = ").bytes(out).endLine();
  }
}

}  // namespace

bool extextblock(std::u16string_view line, const ReplacementList& replacements,
                 const Table& titles, const Table& fields, TextWriter& page, TextWriter& log) {
  KeptBlocks kept;
  return extextblock(line, replacements, titles, fields, page, log, kept);
}

bool extextblock(std::u16string_view line, const ReplacementList& replacements,
                 const Table& titles, const Table& fields, TextWriter& page, TextWriter& log,
                 KeptBlocks& kept) {
  bool written = false;
  for (int k = 1; k <= members::EXTEXTMAX; ++k) {
    const std::u16string& marker = replacements.extextsrc[k];
    if (marker.empty()) continue;
    std::size_t pos = instr(1, line, marker);
    if (pos == 0) continue;

    writeBlock(replacements.extextfile[k], mid(line, 1, pos - 1), mid(line, pos + marker.size()), kept[k],
               titles, fields, page, log);
    written = true;
  }
  return written;
}

}  // namespace folimar
