#include "convert/namepattern.h"

#include <optional>

#include "convert/exchangetag.h"
#include "convert/tagsyntax.h"
#include "text/failure.h"

namespace folimar {
namespace {

// text with every tag of opener taken out. Failure: an opener without closer.
std::u16string withoutTags(std::u16string_view text, std::u16string_view opener) {
  std::u16string rest;
  std::size_t from = 0;
  for (std::optional<TagSpot> spot = findTag(text, 0, opener, tags::TAGOUT); spot;
       spot = findTag(text, spot->end, opener, tags::TAGOUT)) {
    rest += text.substr(from, spot->start - from);
    from = spot->end;
  }
  rest += text.substr(from);
  return rest;
}

}  // namespace

NamePattern::NamePattern(std::u16string_view pattern) : pattern_(pattern) {
  constant_ = tags::firstTag(pattern) == std::u16string_view::npos;
  if (!constant_) {
    try {
      withoutTags_ = withoutTags(withoutTags(pattern, tags::kTitleOpener), tags::kFieldOpener);
    } catch (const Failure&) {
      // The expansion fails with the message the name's check gives.
    }
  }
  // A title tag's value could make a field tag out of the text around it.
  if (pattern.find(tags::kTitleOpener) != std::u16string_view::npos) return;
  std::size_t from = 0;
  try {
    for (std::optional<TagSpot> spot = findTag(pattern, 0, tags::kFieldOpener, tags::TAGOUT); spot;
         spot = findTag(pattern, spot->end, tags::kFieldOpener, tags::TAGOUT)) {
      Piece& piece = pieces_.emplace_back();
      piece.before = pattern.substr(from, spot->start - from);
      piece.tag = readTag(pattern.substr(spot->inner, spot->close - spot->inner), tags::kFieldOpener, tags::TAGOUT);
      from = spot->end;
    }
  } catch (const Failure&) {
    return;
  }
  tail_ = pattern.substr(from);
  planned_ = true;
}

bool NamePattern::markFields(std::array<bool, kMaxIndex + 1>& used) const {
  if (!planned_) return false;
  for (const Piece& piece : pieces_) used[piece.tag.index] = true;
  return true;
}

std::u16string NamePattern::expand(const Table& fields) const {
  if (constant_) return pattern_;
  if (planned_) {
    std::u16string name;
    std::size_t padding = 0;
    bool plain = true;
    for (const Piece& piece : pieces_) {
      TagValue value(piece.tag, fields);
      padding += value.zeros();
      // A value that may begin a tag is searched again, and padding past kMaxTagOutput fails:
      // both are exchangetag's to do.
      if (padding > kMaxTagOutput || findUnit(value.text(), 0, tags::TAGIN.front()) != std::u16string_view::npos) {
        plain = false;
        break;
      }
      name += piece.before;
      name.append(value.zeros(), u'0');
      name += value.text();
    }
    if (plain) return name + tail_;
  }
  return expandLine(pattern_, fields, fields);
}

bool NamePattern::tagsCameOutEmpty(std::u16string_view name) const {
  // Each tag puts its value where the tag stood and leaves the text around it as it is, so the
  // name is that text alone exactly when every value is empty.
  return withoutTags_ && name == *withoutTags_;
}

}  // namespace folimar
