// How control tags are written: "<", the kind ("&" for a column title, "%" for a field), the
// index and modifiers, ">".
#pragma once

#include <string_view>

namespace folimar::tags {

inline constexpr std::u16string_view TAGIN = u"<";
inline constexpr std::u16string_view TAGOUT = u">";
inline constexpr std::u16string_view TAGTITLE = u"&";
inline constexpr std::u16string_view TAGFIELD = u"%";

// TAGIN followed by the kind.
inline constexpr std::u16string_view kTitleOpener = u"<&";
inline constexpr std::u16string_view kFieldOpener = u"<%";

}  // namespace folimar::tags
