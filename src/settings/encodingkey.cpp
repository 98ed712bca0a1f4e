#include "settings/encodingkey.h"

#include "text/textfile.h"

namespace folimar {
namespace {

bool sameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

std::optional<Encoding> encodingNamed(std::u16string_view value) {
  if (value.empty() || sameIgnoringCase(value, kCp932Name)) return Encoding::Cp932;
  if (sameIgnoringCase(value, kUtf8Name)) return Encoding::Utf8;
  return std::nullopt;
}

void startSettingsText(TextWriter& file, Encoding encoding) {
  if (encoding != Encoding::Utf8) return;
  file.setEncoding(Encoding::Utf8);
  file.endLinesWithCrLf();
  file.bytes(utf8::kByteOrderMark);
}

bool appendsEncodingEntry(std::u16string_view stored) {
  return !stored.empty() && encodingNamed(stored) != Encoding::Cp932;
}

}  // namespace folimar
