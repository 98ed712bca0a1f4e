// The settings file's name, its keys and its comment characters.
#pragma once

#include <string_view>

namespace folimar::keys {

inline constexpr std::u16string_view INIFILENAME = u"folimar.ini";
inline constexpr std::u16string_view TK_DBFILENAME = u"dbfilename";
inline constexpr std::u16string_view TK_DBFIELDNUM = u"dbfieldnum";
inline constexpr std::u16string_view TK_TEMFILENAME = u"temfilename";
inline constexpr std::u16string_view TK_OUTFILENAME = u"outfilename";
inline constexpr std::u16string_view TK_LOGFILENAME = u"logfilename";
// The encoding of the run's files (settings/encodingkey.h).
inline constexpr std::u16string_view TK_ENCODING = u"encoding";
// Whether the values of tags are escaped in pages (settings/escapekey.h).
inline constexpr std::u16string_view TK_ESCAPE = u"escape";
// The list page: its template, its output pattern, the column it is sorted by and the order
// (settings/listkeys.h).
inline constexpr std::u16string_view TK_LSTFILENAME = u"lstfilename";
inline constexpr std::u16string_view TK_LSTOUTFILENAME = u"lstoutfilename";
inline constexpr std::u16string_view TK_LSTSORTNUM = u"lstsortnum";
inline constexpr std::u16string_view TK_LSTSORTORDER = u"lstsortorder";
// The stem of the keys exfilename(1) to exfilename(EXTEXTMAX).
inline constexpr std::u16string_view TK_EXTEXTFILE = u"exfilename";
// Replacement-text slots.
inline constexpr short EXTEXTMAX = 5;
// A line whose first character is one of these is a comment.
inline constexpr std::u16string_view COMMENTCHARS = u"'#;";

}  // namespace folimar::keys
