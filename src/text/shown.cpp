#include "text/shown.h"

#include <algorithm>

#include "text/codepage.h"
#include "text/unicode.h"

namespace folimar {
namespace {

constexpr char16_t kControlPictures = u'\u2400';
constexpr char16_t kDeletePicture = u'\u2421';

using unicode::isHighSurrogate;
using unicode::isLowSurrogate;

// Characters that can drive a terminal or turn the text around them without being seen: the C1
// controls (a terminal takes U+009B for ESC [), the marks, embeddings, overrides and isolates of
// the direction of text, and the line and paragraph separators.
bool isHiddenControl(char16_t unit) {
  return (unit >= 0x80 && unit <= 0x9F) || unit == 0x061C || unit == 0x200E || unit == 0x200F ||
         (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069) || unit == 0x2028 || unit == 0x2029;
}

void appendHex(std::u16string& out, unsigned value, int digits) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

// Appends text with every control as its symbol or code; line feeds stay when keepLineFeeds.
void appendShown(std::u16string_view text, bool keepLineFeeds, std::u16string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      out += unit;
      out += text[++i];
    } else if (unit == u'\n' && keepLineFeeds) {
      out += unit;
    } else if (unit < 0x20) {
      out += static_cast<char16_t>(kControlPictures + unit);
    } else if (unit == 0x7F) {
      out += kDeletePicture;
    } else if (unicode::isByteEscape(unit)) {
      // A byte that was no character in the name's encoding.
      out += u"<0x";
      appendHex(out, unit - unicode::kByteEscape, 2);
      out += u'>';
    } else if (isHiddenControl(unit) || unicode::isSurrogate(unit)) {
      out += u"<U+";
      appendHex(out, unit, 4);
      out += u'>';
    } else {
      out += unit;
    }
  }
}

}  // namespace

std::u16string shownText(std::u16string_view text) {
  std::size_t kept = std::min(text.size(), kShownLength);
  if (kept < text.size() && kept > 0 && isHighSurrogate(text[kept - 1])) --kept;
  std::u16string shown;
  shown.reserve(kept + 1);
  appendShown(text.substr(0, kept), false, shown);
  if (kept < text.size()) shown += u'…';
  return shown;
}

std::u16string shownMessage(std::u16string_view message) {
  std::u16string shown;
  shown.reserve(message.size());
  appendShown(message, true, shown);
  return shown;
}

std::string quotedName(std::u16string_view name) { return "「" + codepage::toUtf8(shownText(name)) + "」"; }

}  // namespace folimar
