// The two encodings a conversion's files can be in: code page 932 with CR LF, as files from
// Windows are, and UTF-8 with LF, as files made on Linux are. A run picks one and keeps it, so
// the choice costs a predictable branch per line, not a call through a pointer.
#pragma once

#include <string>
#include <string_view>

#include "text/codepage.h"
#include "text/utf8.h"

namespace folimar {

enum class Encoding : unsigned char { Cp932, Utf8 };

// The line end of written pages and logs.
constexpr std::string_view lineEndOf(Encoding encoding) { return encoding == Encoding::Utf8 ? "\n" : "\r\n"; }

inline void decodeAppend(Encoding encoding, std::string_view bytes, std::u16string& out) {
  if (encoding == Encoding::Utf8) utf8::decodeAppend(bytes, out);
  else codepage::decodeAppend(bytes, out);
}

inline std::u16string decode(Encoding encoding, std::string_view bytes) {
  std::u16string out;
  decodeAppend(encoding, bytes, out);
  return out;
}

inline void encodeAppend(Encoding encoding, std::u16string_view text, std::string& out) {
  if (encoding == Encoding::Utf8) utf8::encodeAppend(text, out);
  else codepage::encodeAppend(text, out);
}

inline std::string encode(Encoding encoding, std::u16string_view text) {
  std::string out;
  encodeAppend(encoding, text, out);
  return out;
}

}  // namespace folimar
