// UTF-16 code units as both codecs and every measure of text read them: the surrogates that pair
// up into one character beyond U+FFFF, and the lone low surrogates that carry a byte that was no
// character in its encoding.
#pragma once

namespace folimar::unicode {

constexpr bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
// Either half; as a code point, no character at all.
constexpr bool isSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// The character a high and a low surrogate stand for together.
constexpr char32_t fromSurrogates(char16_t high, char16_t low) {
  return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
}
// The two halves of a character beyond U+FFFF.
constexpr char16_t highSurrogateOf(char32_t c) { return static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)); }
constexpr char16_t lowSurrogateOf(char32_t c) { return static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)); }

// A byte b that was no character (always 0x80 or above) is read as the lone low surrogate
// kByteEscape + b, and written back as that byte.
inline constexpr char16_t kByteEscape = 0xDC00;
constexpr bool isByteEscape(char32_t unit) { return unit >= kByteEscape + 0x80 && unit <= kByteEscape + 0xFF; }

}  // namespace folimar::unicode
