#include "convert/listlines.h"

#include <utility>

#include "convert/exchangetag.h"
#include "convert/place.h"
#include "convert/tagsyntax.h"
#include "settings/keys.h"
#include "text/failure.h"
#include "text/textops.h"

namespace folimar {

ListLines::ListLines(ListTemplate lines, std::u16string templateName, const ReplacementList& replacements,
                     const Table& titles, Encoding encoding, Escape escape)
    : templateName_(std::move(templateName)),
      replacements_(replacements),
      titles_(titles),
      encoding_(encoding),
      escape_(escape),
      head_(partOf(std::move(lines.head))),
      block_(partOf(std::move(lines.block))),
      tail_(partOf(std::move(lines.tail))),
      replacementFiles_(watch_, encoding),
      blockText_(templateName_, blockBytes_),
      trace_(templateName_, traceBytes_) {
  blockText_.setEncoding(encoding);
  trace_.setEncoding(encoding);
}

ListLines::~ListLines() = default;

ListLines::Part ListLines::partOf(TemplatePart part) const {
  Part made;
  made.firstLine = part.firstLine;
  for (std::u16string& text : part.lines) {
    Line line;
    for (int k = 1; k <= keys::EXTEXTMAX; ++k) {
      const std::u16string& marker = replacements_.extextsrc[k];
      if (!marker.empty() && instr(1, text, marker) != 0) line.hasMarker = true;
    }
    line.text = std::move(text);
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
  if (line.hasMarker) {
    bool written = false;
    try {
      written = extextblock(line.text, replacements_, titles_, fields, blockText_, trace_, replacementFiles_,
                            line.blocks, escape_);
      blockText_.flush();
      if (written) out += blockBytes_;
    } catch (...) {
      discardWritten();
      throw;
    }
    discardWritten();
    if (written) return;
  }
  if (!line.fields)
    line.fields.emplace(exchangetag(line.text, tags::kTitleOpener, tags::TAGOUT, titles_, escape_), tags::kFieldOpener,
                        tags::TAGOUT, encoding_, escape_);
  line.fields->appendEncoded(fields, out);
  out += lineEndOf(encoding_);
}

}  // namespace folimar
