// UTF-8 to 16-bit text and back, exact to the byte: a byte that begins no valid sequence is
// read as the escaped byte of code page 932's reading, and written back as that byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace folimar::utf8 {

// What a UTF-8 file may start with; no part of the text.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Overlong forms, encoded surrogates and code points above 0x10FFFF are no characters: each of
// their bytes becomes an escaped byte, as does a sequence cut short.
void decodeAppend(std::string_view bytes, std::u16string& out);
std::u16string decode(std::string_view bytes);

// Escaped bytes go out as the raw byte; a surrogate that is neither half of a pair nor an escaped
// byte, which no reading gives, as U+FFFD.
void encodeAppend(std::u16string_view text, std::string& out);
std::string encode(std::u16string_view text);

// True when bytes are all whole, valid UTF-8 sequences and at least one of them is not ASCII: a
// line of code page 932 text hardly ever is.
bool isNonAsciiUtf8(std::string_view bytes);

}  // namespace folimar::utf8
