// The names, keys and tag characters that every window holds a copy of.
#pragma once

#include <string_view>

namespace folimar::members {

inline constexpr std::u16string_view INIFILENAME = u"folimar.ini";
inline constexpr std::u16string_view TMPFILENAME = u"folimar.$$$";
inline constexpr std::u16string_view TK_DBFILENAME = u"dbfilename";
inline constexpr std::u16string_view TK_DBFIELDNAME = u"dbfieldnum";
inline constexpr std::u16string_view TK_TEMFILENAME = u"temfilename";
inline constexpr std::u16string_view TK_OUTFILENAME = u"outfilename";
inline constexpr std::u16string_view TK_LOGFILENAME = u"logfilename";
inline constexpr std::u16string_view TK_EXTEXTFILE = u"exfilename";
inline constexpr short EXTEXTMAX = 5;
inline constexpr std::u16string_view TAGIN = u"<";
inline constexpr std::u16string_view TAGOUT = u">";
inline constexpr std::u16string_view TAGTITLE = u"&";
inline constexpr std::u16string_view TAGFIELD = u"%";
inline constexpr std::u16string_view COMENT = u"'#;";

// The openers built from TAGIN and the kind character.
inline constexpr std::u16string_view TITLEOPENER = u"<&";
inline constexpr std::u16string_view FIELDOPENER = u"<%";

}  // namespace folimar::members
