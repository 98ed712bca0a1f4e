/*
 * Expands a list template's head, block and tail lines for each record. The expander prepares each
 * line once, when its part is built. Per record, a line is expanded into block text, which
 * replaces the line, or into line bytes, which get the encoding's line end. A Failure from any
 * line is rethrown with the template name and line number.
 */
#include "convert/listlines.h"

#include <utility>

#include "convert/place.h"
#include "text/failure.h"

namespace folimar {

ListLines::ListLines(ListTemplate lines, std::u16string templateName, const ReplacementList& replacements,
                     const Table& titles, Encoding encoding, Escape escape)
    : templateName_(std::move(templateName)), titles_(titles), encoding_(encoding),
      expander_(replacements, watch_, encoding, escape), head_(partOf(std::move(lines.head))),
      block_(partOf(std::move(lines.block))), tail_(partOf(std::move(lines.tail))),
      blockText_(templateName_, blockBytes_), trace_(templateName_, traceBytes_) {
  // Both writers write in the run's encoding, the same one the line ends use.
  blockText_.setEncoding(encoding);
  trace_.setEncoding(encoding);
}

ListLines::~ListLines() = default;

ListLines::Part ListLines::partOf(TemplatePart part) const {
  Part made;
  made.firstLine = part.firstLine;
  for (std::u16string& text : part.lines) {
    Line line{std::move(text), {}};
    // The result of meet is kept with the line, so each record's expand reuses it instead of
    // preparing the line again.
    line.expanded = expander_.meet(line.text);
    made.lines.push_back(std::move(line));
  }
  return made;
}

void ListLines::append(Part& part, const Table& fields, std::string& out) {
  for (std::size_t i = 0; i < part.lines.size(); ++i) {
    try {
      appendLine(part.lines[i], fields, out);
    } catch (const Failure& failure) {
      rethrowWithPlace(failure, "一覧テンプレート" + quotedName(templateName_) + " の " +
                                    std::to_string(part.firstLine + i) + " 行目");
    }
  }
}

// A block that failed half way leaves nothing for the next line to pick up.
void ListLines::discardWritten() {
  blockText_.flush();
  trace_.flush();
  blockBytes_.clear();
  traceBytes_.clear();
}

void ListLines::appendLine(Line& line, const Table& fields, std::string& out) {
  bool written = false;
  try {
    written = expander_.expand(line.expanded, line.text, titles_, fields, lineBytes_, blockText_, trace_);
    // Flushed before blockBytes_ is read, so all the block text written so far is in it.
    blockText_.flush();
    if (written) out += blockBytes_;
  } catch (...) {
    discardWritten();
    throw;
  }
  // The buffers are cleared after every line, whether it succeeded or threw, so the next line
  // starts empty.
  discardWritten();
  // A line whose expansion wrote block text gives only that block text. Otherwise lineBytes_ is
  // added, followed by the encoding's line end.
  if (written) return;
  out += lineBytes_;
  out += lineEndOf(encoding_);
}

}  // namespace folimar
