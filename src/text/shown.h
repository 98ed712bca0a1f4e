// Names, values and messages as the user is shown them: nothing in them can drive a terminal,
// turn the text around them or break a line, and a name is cut to a length a message can hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace folimar {

// Names and values longer than this are cut in a message, "…" marking the cut.
inline constexpr std::size_t kShownLength = 200;

// A name or value from the user or the data as a message may show it: a C0 control character
// (U+0000 to U+001F and DEL) becomes its symbol, ESC «␛», LF «␊», NUL «␀», DEL «␡»; a C1 control,
// a character that turns the direction of text (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066
// to U+2069), U+2028, U+2029 and a surrogate without its pair become their code, «<U+202E>»; a
// byte that was no character in its encoding becomes «<0x9B>». So nothing in it can drive a
// terminal, turn the text around it or break a line. At most kShownLength characters are kept,
// never half a surrogate pair.
std::u16string shownText(std::u16string_view text);

// A whole message as a face shows it, as shownText shows a name but keeping its line feeds and
// its length: the last guard before a box or a terminal, for text that did not come through
// quotedName.
std::u16string shownMessage(std::u16string_view message);

// shownText set in 「」, in UTF-8: every message that quotes a name or a value goes through it.
std::string quotedName(std::u16string_view name);

}  // namespace folimar
