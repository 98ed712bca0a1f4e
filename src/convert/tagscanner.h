// Finding control tags in a text and reading what they ask for: the one scanner behind both
// exchangetag and TagPlan, so that the two cannot read a tag differently.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "convert/tagtable.h"
#include "text/htmlescape.h"

namespace folimar {

// The most characters a tag may make: a width above it fails, and so does what the tags inside
// database values bring in, or their padding. No page needs more, and a few such tags would make
// a line of gigabytes.
inline constexpr std::size_t kMaxTagOutput = std::size_t{1} << 24;

// Where a tag sits in a text: the opener at start, the inner text from inner up to close, where
// the closer begins; end is just past the closer.
struct TagSpot {
  std::size_t start = 0;
  std::size_t inner = 0;
  std::size_t close = 0;
  std::size_t end = 0;
};

// The first tag whose opener begins at or after from; none when no opener does. The closer is
// the first one after the opener, so "<%1<%2>" is one tag. Failure: an opener without closer.
std::optional<TagSpot> findTag(std::u16string_view text, std::size_t from, std::u16string_view opener,
                               std::u16string_view closer);

// What a tag's inner text asks for: the index, and each modifier by the first of its character.
// raw: a "!" asks for the value as it is, unescaped, with its own tags expanded.
struct TagRequest {
  std::size_t index = 0;
  bool hasPlus = false, hasMinus = false, hasWidth = false, raw = false;
  double plus = 0, minus = 0;
  std::size_t width = 0;
};

// The index is read as a number with its fraction dropped, so "<%>" is 0 and "<%1.9>" is 1; the
// width is rounded halves to even. Failures: an index outside 0 to kMaxIndex, a negative width, a
// width above kMaxTagOutput. opener and closer only name the tag in the message.
TagRequest readTag(std::u16string_view inner, std::u16string_view opener, std::u16string_view closer);

// The text a tag stands for with a table: zeros() characters "0" of padding, then text(). A
// subtraction wins over an addition; a number keeps its minus sign and double precision; a width
// pads on the left or cuts from the left, counting characters, not units.
class TagValue {
public:
  TagValue(const TagRequest& tag, const Table& table);
  TagValue(const TagValue&) = delete;
  TagValue& operator=(const TagValue&) = delete;

  std::size_t zeros() const { return zeros_; }
  std::u16string_view text() const { return text_; }
  std::size_t size() const { return zeros_ + text_.size(); }

private:
  // The digits of a whole sum below 1E+15, its sign among them, so the common case allocates nothing.
  char16_t digits_[17];
  std::u16string other_;
  std::u16string_view text_;
  std::size_t zeros_ = 0;
};

// Whether a run that escapes writes the tag's value escaped: not when the tag asks for it as it
// is, nor a number that arithmetic made, which holds none of the characters escaped.
inline bool escapes(const TagRequest& tag, Escape escape) {
  return escape == Escape::Html && !tag.raw && !tag.hasPlus && !tag.hasMinus;
}

// Appends an escaped value. Right after a TAGIN, a tag kind character at its start is written as
// its numeric reference too: otherwise a title could finish a field opener that the text before
// it began, and the field pass that reads the line next would expand it.
void appendEscapedValue(std::u16string_view value, bool afterTagIn, std::u16string& out);
// Whether appendEscapedValue would change the value.
bool needsEscaping(std::u16string_view value, bool afterTagIn);

// 制御タグ「<%1*5>」 for a message, the inner text shortened when it is long.
std::string namedTag(std::u16string_view opener, std::u16string_view inner, std::u16string_view closer);

// The first unit c at or after from, or npos.
std::size_t findUnit(std::u16string_view text, std::size_t from, char16_t c);

// text.find(what, from), faster on the long lines of a page.
std::size_t findText(std::u16string_view text, std::size_t from, std::u16string_view what);

}  // namespace folimar
