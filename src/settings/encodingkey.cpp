/*
 * Turns the encoding entry's value into an Encoding, ignoring case, and starts UTF-8 settings
 * text.
 */
#include "settings/encodingkey.h"

#include "files/textwriter.h"
#include "text/textops.h"

namespace folimar {

std::optional<Encoding> encodingNamed(std::u16string_view value) {
  if (value.empty() || sameIgnoringCase(value, kCp932Name)) return Encoding::Cp932;
  if (sameIgnoringCase(value, kUtf8Name)) return Encoding::Utf8;
  return std::nullopt;
}

void startSettingsText(TextWriter& file, Encoding encoding) {
  if (encoding != Encoding::Utf8) return;
  file.setEncoding(Encoding::Utf8);
  // Must come after setEncoding, which sets UTF-8's LF; in the other order, lines would end with
  // LF.
  file.endLinesWithCrLf();
  file.bytes(utf8::kByteOrderMark);
}

bool appendsEncodingEntry(std::u16string_view stored) {
  return !stored.empty() && encodingNamed(stored) != Encoding::Cp932;
}

}  // namespace folimar
