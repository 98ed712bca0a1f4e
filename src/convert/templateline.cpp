/*
 * Expands one template line for one record. Both expand overloads go through expandWith, which
 * first lets the line's markers write their blocks. Otherwise it fills out from the field plan,
 * made once per line from the title-expanded text.
 */
#include "convert/templateline.h"

#include "convert/exchangetag.h"
#include "convert/tagsyntax.h"
#include "files/textreader.h"
#include "files/textwriter.h"

namespace folimar {

std::u16string LineExpander::withTitles(std::u16string_view text, const Table& titles) const {
  return exchangetag(text, tags::kTitleOpener, tags::TAGOUT, titles, escape_);
}

void LineExpander::plan(TemplateLine& line, std::u16string_view titled) const {
  line.fields.emplace(titled, tags::kFieldOpener, tags::TAGOUT, encoding_, escape_);
}

template <typename Values>
bool LineExpander::expandWith(TemplateLine& line, std::u16string_view text, const Table& titles, const Table& fields,
                              Values& values, std::string& out, TextWriter& page, TextWriter& log) {
  if (line.markers.any &&
      extextblock(text, line.markers, replacements_, titles, fields, page, log, files_, line.blocks, escape_))
    return true;
  // The plan is kept in line.fields, so title tags are expanded and field tags planned only for
  // the first record that gets here; later records reuse it.
  if (!line.fields) plan(line, withTitles(text, titles));
  out.clear();
  line.fields->appendEncoded(values, out);
  return false;
}

bool LineExpander::expand(TemplateLine& line, std::u16string_view text, const Table& titles, EncodedTable& values,
                          std::string& out, TextWriter& page, TextWriter& log) {
  // The encoded table gives its table() as the fields and passes itself as the values the plan
  // appends.
  return expandWith(line, text, titles, values.table(), values, out, page, log);
}

bool LineExpander::expand(TemplateLine& line, std::u16string_view text, const Table& titles, const Table& fields,
                          std::string& out, TextWriter& page, TextWriter& log) {
  return expandWith(line, text, titles, fields, fields, out, page, log);
}

}  // namespace folimar
