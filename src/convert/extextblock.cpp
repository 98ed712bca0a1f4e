#include "convert/extextblock.h"

#include <vector>

#include "convert/exchangetag.h"
#include "convert/tagsyntax.h"
#include "settings/keys.h"
#include "text/failure.h"
#include "text/textfile.h"
#include "text/textops.h"

namespace folimar {
namespace {

// The lines of a replacement-text file: the marker, then the block. When the file was read
// afresh, the block built from its old lines is dropped.
const std::vector<std::u16string>& blockFileLines(const std::u16string& fileName, KeptBlock& kept) {
  if (!kept.file.read(fileName)) {
    kept.built = false;
    kept.block.clear();
  }
  return kept.file.lines();
}

void logExtext(const std::string& bytes, TextWriter& log) {
  log.bytes("    Line$ extext = ").bytes(bytes).endLine();
}

void writeExpanded(const TagPlan& plan, const Table& fields, std::string& out, TextWriter& page,
                   TextWriter& log) {
  // Encoded once for the page and the log.
  out.clear();
  plan.appendEncoded(fields, out);
  page.bytes(out).endLine();
  log.bytes("    Line$ out    = ").bytes(out).endLine();
}

// Writes the block with the text before the marker in front of its first line and the text after
// it behind its last. Built in memory: a file in the working folder would gain nothing and could
// overwrite one of the user's. A block built before for the same line from the same file is
// written again as it was built.
void writeBlock(const std::u16string& fileName, std::u16string_view line, std::u16string_view before,
                std::u16string_view after, KeptBlock& kept, Encoding encoding, const Table& titles,
                const Table& fields, TextWriter& page, TextWriter& log) {
  const std::vector<std::u16string>& lines = blockFileLines(fileName, kept);
  if (lines.size() < 2) {
    throw Failure("置換テキストファイル" + quotedName(fileName) +
                  " にブロックがありません（1 行目が目印、2 行目からがブロックです）");
  }
  std::string out;
  if (kept.built && kept.line == line) {
    for (const KeptBlock::Line& b : kept.block) {
      logExtext(b.bytes, log);
      writeExpanded(b.fields, fields, out, page, log);
    }
    return;
  }

  // Each line is expanded and written before the next is planned, so a failing tag stops the page
  // there, with the lines before it already in the log.
  kept.built = false;
  kept.block.clear();
  std::u16string joined;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::u16string_view b = lines[i];
    if (i == 1 || i + 1 == lines.size()) {
      joined.clear();
      if (i == 1) joined += before;
      joined += b;
      if (i + 1 == lines.size()) joined += after;
      b = joined;
    }
    std::string bytes = encode(encoding, b);
    logExtext(bytes, log);
    TagPlan plan(exchangetag(b, tags::kTitleOpener, tags::TAGOUT, titles), tags::kFieldOpener,
                 tags::TAGOUT, encoding);
    writeExpanded(plan, fields, out, page, log);
    kept.block.push_back({std::move(bytes), std::move(plan)});
  }
  kept.line = line;
  kept.built = true;
}

}  // namespace

bool extextblock(std::u16string_view line, const ReplacementList& replacements,
                 const Table& titles, const Table& fields, TextWriter& page, TextWriter& log) {
  FileWatch watch;
  KeptBlocks kept(watch, page.encoding());
  return extextblock(line, replacements, titles, fields, page, log, kept);
}

bool extextblock(std::u16string_view line, const ReplacementList& replacements,
                 const Table& titles, const Table& fields, TextWriter& page, TextWriter& log,
                 KeptBlocks& kept) {
  bool written = false;
  for (int k = 1; k <= keys::EXTEXTMAX; ++k) {
    const std::u16string& marker = replacements.extextsrc[k];
    if (marker.empty()) continue;
    std::size_t pos = instr(1, line, marker);
    if (pos == 0) continue;

    writeBlock(replacements.extextfile[k], line, mid(line, 1, pos - 1), mid(line, pos + marker.size()),
               kept[k], kept.encoding(), titles, fields, page, log);
    written = true;
  }
  return written;
}

}  // namespace folimar
