// A template line as a run expands it for every record: the replacement-text blocks of the
// markers it holds, or else the line itself, title tags first, then field tags. The conversion
// writes what it gives; a check expands the same lines into nothing to hear of their failures.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "convert/extextblock.h"
#include "convert/tagplan.h"
#include "convert/tagtable.h"
#include "files/filewatch.h"
#include "text/encoding.h"
#include "text/htmlescape.h"

namespace folimar {

class TextWriter;

// What stays the same for a template line from record to record, kept while its template is
// unchanged: where its markers stand, its field tags planned, and the blocks built around them.
struct TemplateLine {
  MarkerSpots markers;
  // The line with its title tags expanded, planned for its field tags; made when first needed,
  // so that a failing title tag fails at its own line.
  std::optional<TagPlan> fields;
  LineBlocks blocks;
};

// Expands the template lines of one run: its replacement-text files, read again when the watch
// sees them change, its encoding and how it escapes values.
class LineExpander {
public:
  LineExpander(const ReplacementList& replacements, FileWatch& watch, Encoding encoding, Escape escape)
      : replacements_(replacements), files_(watch, encoding), encoding_(encoding), escape_(escape) {}

  // The entry for text when it is first met: its markers found.
  TemplateLine meet(std::u16string_view text) const { return TemplateLine{findMarkers(text, replacements_), {}, {}}; }

  // The text with its title tags expanded, and line's field tags planned from that.
  std::u16string withTitles(std::u16string_view text, const Table& titles) const;
  void plan(TemplateLine& line, std::u16string_view titled) const;

  // Expands line, made for text, for one record. With a marker its blocks are written to page
  // and log and the result is true; otherwise out is the line's bytes, for the caller to write,
  // and the result false. Failures are those of the tags and of reading the blocks' files.
  bool expand(TemplateLine& line, std::u16string_view text, const Table& titles, EncodedTable& values, std::string& out,
              TextWriter& page, TextWriter& log);
  // The same with the fields as they are, each encoded where a tag asks for it.
  bool expand(TemplateLine& line, std::u16string_view text, const Table& titles, const Table& fields, std::string& out,
              TextWriter& page, TextWriter& log);

private:
  template <typename Values>
  bool expandWith(TemplateLine& line, std::u16string_view text, const Table& titles, const Table& fields,
                  Values& values, std::string& out, TextWriter& page, TextWriter& log);

  const ReplacementList& replacements_;
  ReplacementFiles files_;
  Encoding encoding_;
  Escape escape_;
};

}  // namespace folimar
