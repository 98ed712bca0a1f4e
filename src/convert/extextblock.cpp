#include "convert/extextblock.h"

#include <vector>

#include "convert/exchangetag.h"
#include "convert/tagsyntax.h"
#include "files/textwriter.h"
#include "settings/keys.h"
#include "text/failure.h"
#include "text/shown.h"
#include "text/textops.h"

namespace folimar {
namespace {

void logExtext(const std::string& bytes, TextWriter& log) { log.bytes("    Line$ extext = ").bytes(bytes).endLine(); }

void writeExpanded(const TagPlan& plan, const Table& fields, std::string& out, TextWriter& page, TextWriter& log) {
  // Encoded once for the page and the log.
  out.clear();
  plan.appendEncoded(fields, out);
  page.bytes(out).endLine();
  log.bytes("    Line$ out    = ").bytes(out).endLine();
}

// Writes the block with the text before the marker in front of its first line and the text after
// it behind its last. Built in memory: a file in the working folder would gain nothing and could
// overwrite one of the user's. A block built before around this line from the file's lines as
// they are now is written again as it was built.
void writeBlock(const std::u16string& fileName, std::u16string_view before, std::u16string_view after, KeptLines& file,
                LineBlocks::Block& built, Encoding encoding, Escape escape, const Table& titles, const Table& fields,
                TextWriter& page, TextWriter& log) {
  file.read(fileName);
  const std::vector<std::u16string>& lines = file.lines();
  if (lines.size() < 2) {
    throw Failure("置換テキストファイル" + quotedName(fileName) +
                  " にブロックがありません（1 行目が目印、2 行目からがブロックです）");
  }
  std::string out;
  if (built.builtFrom == file.generation()) {
    for (const LineBlocks::Line& b : built.lines) {
      logExtext(b.bytes, log);
      writeExpanded(b.fields, fields, out, page, log);
    }
    return;
  }

  // Each line is expanded and written before the next is planned, so a failing tag stops the page
  // there, with the lines before it already in the log.
  built.builtFrom = 0;
  built.lines.clear();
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
    TagPlan plan(exchangetag(b, tags::kTitleOpener, tags::TAGOUT, titles, escape), tags::kFieldOpener, tags::TAGOUT,
                 encoding, escape);
    writeExpanded(plan, fields, out, page, log);
    built.lines.push_back({std::move(bytes), std::move(plan)});
  }
  built.builtFrom = file.generation();
}

}  // namespace

MarkerSpots findMarkers(std::u16string_view line, const ReplacementList& replacements) {
  MarkerSpots spots;
  for (int k = 1; k <= keys::EXTEXTMAX; ++k) {
    const std::u16string& marker = replacements.extextsrc[k];
    if (marker.empty()) continue;
    std::size_t pos = instr(1, line, marker);
    spots.at[static_cast<std::size_t>(k)] = pos;
    if (pos != 0) spots.any = true;
  }
  return spots;
}

bool extextblock(std::u16string_view line, const ReplacementList& replacements, const Table& titles,
                 const Table& fields, TextWriter& page, TextWriter& log, Escape escape) {
  FileWatch watch;
  ReplacementFiles files(watch, page.encoding());
  LineBlocks blocks;
  return extextblock(line, findMarkers(line, replacements), replacements, titles, fields, page, log, files, blocks,
                     escape);
}

bool extextblock(std::u16string_view line, const MarkerSpots& markers, const ReplacementList& replacements,
                 const Table& titles, const Table& fields, TextWriter& page, TextWriter& log, ReplacementFiles& files,
                 LineBlocks& blocks, Escape escape) {
  if (!markers.any) return false;
  if (blocks.slots.empty()) blocks.slots.resize(keys::EXTEXTMAX + 1);
  for (int k = 1; k <= keys::EXTEXTMAX; ++k) {
    std::size_t pos = markers.at[static_cast<std::size_t>(k)];
    if (pos == 0) continue;
    std::size_t size = replacements.extextsrc[k].size();
    writeBlock(replacements.extextfile[k], mid(line, 1, pos - 1), mid(line, pos + size), files[k],
               blocks.slots[static_cast<std::size_t>(k)], files.encoding(), escape, titles, fields, page, log);
  }
  return true;
}

}  // namespace folimar
