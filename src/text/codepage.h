// Code page 932 (Shift-JIS) to 16-bit text and back, exact to the byte.
// Bytes that form no character, and the byte pairs that code page 932 maps to a character
// another pair also maps to, get reserved code units of their own so that they are
// written back as they were read.
#pragma once

#include <string>
#include <string_view>

#include "text/unicode.h"

namespace folimar::codepage {

// An undecodable byte b (always 0x80 or above) is read as the lone low surrogate kByteEscape + b.
using unicode::kByteEscape;

void decodeAppend(std::string_view bytes, std::u16string& out);
std::u16string decode(std::string_view bytes);

// Characters that code page 932 cannot hold, surrogate pairs among them, are written as "?".
void encodeAppend(std::u16string_view text, std::string& out);
std::string encode(std::u16string_view text);
// Where the first character that code page 932 cannot hold starts, or npos; a surrogate pair
// is one such character.
std::size_t firstUnencodable(std::u16string_view text);

// For file names and messages: escaped bytes go out as the raw byte, reserved pairs as the
// character they stand for.
std::string toUtf8(std::u16string_view text);
// Invalid UTF-8 bytes are kept as escaped bytes, so toUtf8 gives them back.
std::u16string fromUtf8(std::string_view text);

}  // namespace folimar::codepage
