#include "convert/tagplan.h"

#include "convert/exchangetag.h"
#include "convert/tagsyntax.h"
#include "text/failure.h"
#include "text/textops.h"
#include "text/unicode.h"

namespace folimar {
namespace {

// A planned line whose values add more than this is left to exchangetag, with every bound it has.
constexpr std::size_t kPlannedGrowth = 1 << 16;

bool endsInHighSurrogate(std::u16string_view text) { return !text.empty() && unicode::isHighSurrogate(text.back()); }

}  // namespace

const EncodedTable::Value& EncodedTable::operator[](std::size_t index) {
  Value& value = values_[index];
  if (value.generation != generation_) {
    value.bytes.clear();
    encodeAppend(encoding_, table_[index], value.bytes);
    noteStored(index);
  }
  return value;
}

void EncodedTable::store(std::size_t index, std::string_view bytes) {
  values_[index].bytes.assign(bytes);
  noteStored(index);
}

std::size_t EncodedTable::characters(std::size_t index) {
  Value& value = values_[index];
  if (value.countedIn != generation_) {
    value.characters = characterCount(table_[index]);
    value.countedIn = generation_;
  }
  return value.characters;
}

void EncodedTable::noteStored(std::size_t index) {
  const std::u16string& text = table_[index];
  Value& value = values_[index];
  // One look for the five that escaping changes tells both, as "<" is among them.
  std::size_t special = firstEscaped(text);
  bool endsWhole = !endsInHighSurrogate(text);
  // One that begins with a tag kind could finish an opener after a "<": the slow way sees to it.
  value.escapeFree =
      special == std::u16string_view::npos && endsWhole && (text.empty() || text.front() != tags::TAGFIELD.front());
  value.plain = (special == std::u16string_view::npos ||
                 findUnit(text, special, tags::TAGIN.front()) == std::u16string_view::npos) &&
                endsWhole;
  value.generation = generation_;
  value.countedIn = 0;
}

// The pieces are the literal texts and tags that exchangetag meets when no value brings in the
// opener's first character: then it searches on after each value, in the text as it was.
// Encoding piece by piece gives the bytes of the whole, except where a surrogate pair would be
// split between pieces. An opener that padding zeros could begin is left to exchangetag whole.
TagPlan::TagPlan(std::u16string_view text, std::u16string_view opener, std::u16string_view closer, Encoding encoding,
                 Escape escape)
    : text_(text), opener_(opener), closer_(closer), encoding_(encoding), escape_(escape) {
  planned_ = !opener.empty() && opener.front() != u'0';
  opensWithTagIn_ = planned_ && opener.front() == tags::TAGIN.front();
  if (!planned_) return;
  std::size_t from = 0;
  try {
    for (std::optional<TagSpot> spot = findTag(text, 0, opener, closer); spot;
         spot = findTag(text, spot->end, opener, closer)) {
      std::u16string_view before = text.substr(from, spot->start - from);
      if (endsInHighSurrogate(before)) planned_ = false;
      Piece& piece = pieces_.emplace_back();
      encodeAppend(encoding_, before, piece.before);
      piece.tag = readTag(text.substr(spot->inner, spot->close - spot->inner), opener, closer);
      piece.escaped = escapes(piece.tag, escape);
      from = spot->end;
    }
  } catch (const Failure&) {
    planned_ = false;
  }
  encodeAppend(encoding_, text.substr(from), tail_);
}

void TagPlan::appendEncoded(const Table& table, std::string& out) const { append(table, nullptr, out); }

void TagPlan::appendEncoded(EncodedTable& values, std::string& out) const { append(values.table(), &values, out); }

void TagPlan::append(const Table& table, EncodedTable* values, std::string& out) const {
  if (planned_ &&
      (escape_ == Escape::Html ? appendPlanned<true>(table, values, out) : appendPlanned<false>(table, values, out)))
    return;
  encodeAppend(encoding_, exchangetag(text_, opener_, closer_, table, escape_), out);
}

// Compiled once for each mode, so that a run without escaping does what it did before there was
// a choice. False, with out as it was, when exchangetag must do the whole text.
template <bool Escaping>
bool TagPlan::appendPlanned(const Table& table, EncodedTable* values, std::string& out) const {
  std::size_t start = out.size();
  std::size_t grown = 0;
  for (const Piece& piece : pieces_) {
    out += piece.before;
    const TagRequest& tag = piece.tag;
    const std::u16string& entry = table[tag.index];
    bool escaping = Escaping && piece.escaped;
    // The value as it stands, or padded: its bytes are already at hand.
    bool asStored = values != nullptr && opensWithTagIn_ && !tag.hasPlus && !tag.hasMinus;
    std::size_t characters = asStored && tag.hasWidth ? values->characters(tag.index) : 0;
    if (asStored && (!tag.hasWidth || characters <= tag.width)) {
      const EncodedTable::Value& value = (*values)[tag.index];
      std::size_t zeros = tag.hasWidth ? tag.width - characters : 0;
      grown += zeros + entry.size();
      // Escaped, a value that escaping would change takes the way below.
      bool asTheyAre = escaping ? value.escapeFree : value.plain;
      if (grown > kPlannedGrowth || (!asTheyAre && !escaping)) {
        out.resize(start);
        return false;
      }
      if (asTheyAre) {
        if (zeros > 0) out.append(zeros, '0');
        out += value.bytes;
        continue;
      }
      grown -= zeros + entry.size();
    }
    TagValue value(tag, table);
    grown += value.size();
    if (grown > kPlannedGrowth || endsInHighSurrogate(value.text()) ||
        (!escaping && findUnit(value.text(), 0, opener_.front()) != std::u16string_view::npos)) {
      out.resize(start);
      return false;
    }
    out.append(value.zeros(), '0');
    if (!escaping) {
      encodeAppend(encoding_, value.text(), out);
      continue;
    }
    // A "<" byte is a "<" in either encoding: no other character's bytes hold 0x3C.
    bool afterTagIn = value.zeros() == 0 && out.size() > start && out.back() == static_cast<char>(tags::TAGIN.front());
    if (!needsEscaping(value.text(), afterTagIn)) {
      encodeAppend(encoding_, value.text(), out);
      continue;
    }
    std::u16string escaped;
    appendEscapedValue(value.text(), afterTagIn, escaped);
    encodeAppend(encoding_, escaped, out);
  }
  out += tail_;
  return true;
}

}  // namespace folimar
