// How control tags are written: "<", the kind ("&" for a column title, "%" for a field), the
// index and modifiers, ">".
#pragma once

#include <cstddef>
#include <string_view>

namespace folimar::tags {

inline constexpr std::u16string_view TAGIN = u"<";
inline constexpr std::u16string_view TAGOUT = u">";
inline constexpr std::u16string_view TAGTITLE = u"&";
inline constexpr std::u16string_view TAGFIELD = u"%";

// TAGIN followed by the kind.
inline constexpr std::u16string_view kTitleOpener = u"<&";
inline constexpr std::u16string_view kFieldOpener = u"<%";

// Where the first tag of either kind begins at or after from, or npos.
inline std::size_t firstTag(std::u16string_view text, std::size_t from = 0) {
  std::size_t title = text.find(kTitleOpener, from);
  std::size_t field = text.find(kFieldOpener, from);
  return title < field ? title : field;
}

}  // namespace folimar::tags
