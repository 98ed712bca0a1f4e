#include "convert/tagplan.h"

#include "convert/exchangetag.h"
#include "convert/tagsyntax.h"
#include "text/failure.h"
#include "text/textops.h"

namespace folimar {
namespace {

// A planned line whose values add more than this is left to exchangetag, with every bound it has.
constexpr std::size_t kPlannedGrowth = 1 << 16;

bool endsInHighSurrogate(std::u16string_view text) {
  return !text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF;
}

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
  value.escapeFree = special == std::u16string_view::npos;
  value.plain = (value.escapeFree || findUnit(text, special, tags::TAGIN.front()) == std::u16string_view::npos) &&
                !endsInHighSurrogate(text);
  value.generation = generation_;
  value.countedIn = 0;
}

// The pieces are the literal texts and tags that exchangetag meets when no value brings in the
// opener's first character: then it searches on after each value, in the text as it was.
// Encoding piece by piece gives the bytes of the whole, except where a surrogate pair would be
// split between pieces. An opener that padding zeros could begin is left to exchangetag whole.
TagPlan::TagPlan(std::u16string_view text, std::u16string_view opener, std::u16string_view closer,
                 Encoding encoding, Escape escape)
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
      piece.beforeEndsInTagIn = !before.empty() && before.back() == tags::TAGIN.front();
      piece.tag = readTag(text.substr(spot->inner, spot->close - spot->inner), opener, closer);
      from = spot->end;
    }
  } catch (const Failure&) {
    planned_ = false;
  }
  encodeAppend(encoding_, text.substr(from), tail_);
}

void TagPlan::appendEncoded(const Table& table, std::string& out) const { append(table, nullptr, out); }

void TagPlan::appendEncoded(EncodedTable& values, std::string& out) const {
  append(values.table(), &values, out);
}

void TagPlan::append(const Table& table, EncodedTable* values, std::string& out) const {
  if (planned_) {
    std::size_t start = out.size();
    std::size_t grown = 0;
    bool plain = true;
    // Whether what was written last ends in TAGIN: an empty value leaves it as it was.
    bool afterTagIn = false;
    std::u16string escaped;
    for (const Piece& piece : pieces_) {
      out += piece.before;
      if (!piece.before.empty()) afterTagIn = piece.beforeEndsInTagIn;
      const TagRequest& tag = piece.tag;
      const std::u16string& entry = table[tag.index];
      bool escaping = escapes(tag, escape_);
      // The value as it stands, or padded: its bytes are already at hand.
      bool asStored = values != nullptr && opensWithTagIn_ && !tag.hasPlus && !tag.hasMinus;
      std::size_t characters = asStored && tag.hasWidth ? values->characters(tag.index) : 0;
      if (asStored && (!tag.hasWidth || characters <= tag.width)) {
        const EncodedTable::Value& value = (*values)[tag.index];
        std::size_t zeros = tag.hasWidth ? tag.width - characters : 0;
        grown += zeros + entry.size();
        if (grown > kPlannedGrowth || endsInHighSurrogate(entry)) {
          plain = false;
          break;
        }
        // Bytes that escaping would change, or that could finish an opener, take the way below.
        bool asTheyAre = escaping ? value.escapeFree && (zeros > 0 || !afterTagIn || entry.empty() ||
                                                         entry.front() != tags::TAGFIELD.front())
                                  : value.plain;
        if (asTheyAre) {
          if (zeros > 0) out.append(zeros, '0');
          out += value.bytes;
          if (zeros > 0 || !entry.empty()) afterTagIn = false;
          continue;
        }
        if (!escaping) {
          plain = false;
          break;
        }
        grown -= zeros + entry.size();
      }
      TagValue value(tag, table);
      grown += value.size();
      if (grown > kPlannedGrowth || endsInHighSurrogate(value.text()) ||
          (!escaping && findUnit(value.text(), 0, opener_.front()) != std::u16string_view::npos)) {
        plain = false;
        break;
      }
      out.append(value.zeros(), '0');
      if (escaping) {
        escaped.clear();
        appendEscapedValue(value.text(), afterTagIn && value.zeros() == 0, escaped);
        encodeAppend(encoding_, escaped, out);
      } else {
        encodeAppend(encoding_, value.text(), out);
      }
      if (value.size() > 0) afterTagIn = false;
    }
    if (plain) {
      out += tail_;
      return;
    }
    out.resize(start);
  }
  encodeAppend(encoding_, exchangetag(text_, opener_, closer_, table, escape_), out);
}

}  // namespace folimar
