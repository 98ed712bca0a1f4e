// exchangetag on any text and table. Where no table value holds the opener, the result is
// checked against the plain algorithm: find the opener, find the closer after it, replace the
// tag by its value and search again from where the tag began. The plan that template lines are
// expanded with must give the code page 932 bytes of exchangetag's result, with its failures, and
// a page or template name must be what expandLine makes of its pattern. With the values escaped,
// the plan must still give exchangetag's bytes, and where no tag asks for its value as it is, no
// "<" may come into the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "convert/exchangetag.h"
#include "convert/namepattern.h"
#include "convert/tagplan.h"
#include "convert/tagsyntax.h"
#include "text/codepage.h"
#include "text/failure.h"

namespace {

using namespace folimar;

// Beyond this many replacements a value may have brought in tags nested deeper than the
// expander allows, so the plain algorithm is no longer the reference.
constexpr int kMaxCompared = 100;
// Nor beyond this many characters: there the zeros of padding may pass exchangetag's bound, and
// the plain algorithm would go on to gigabytes.
constexpr std::size_t kMaxComparedSize = std::size_t{1} << 24;

struct Expansion {
  bool failed = false;
  std::u16string text;
};

Expansion expanded(std::u16string_view text, std::u16string_view opener, const Table& table,
                   Escape escape = Escape::None) {
  try {
    return {false, exchangetag(text, opener, tags::TAGOUT, table, escape)};
  } catch (const Failure&) {
    return {true, {}};
  }
}

// The plain algorithm; the value of each single tag comes from exchangetag itself. Empty when
// it needs more replacements or characters than are compared.
std::optional<Expansion> plainExpansion(std::u16string text, std::u16string_view opener, const Table& table) {
  std::u16string_view closer = tags::TAGOUT;
  std::size_t p = 0;
  for (int replaced = 0; p + 1 < text.size(); ++replaced) {
    std::size_t pos = text.find(opener, p);
    if (pos == std::u16string::npos) break;
    if (replaced == kMaxCompared) return std::nullopt;
    std::size_t q = text.find(closer, pos + opener.size());
    if (q == std::u16string::npos) return Expansion{true, {}};
    Expansion value = expanded(std::u16string_view(text).substr(pos, q + closer.size() - pos), opener, table);
    if (value.failed) return value;
    text.replace(pos, q + closer.size() - pos, value.text);
    if (text.size() > kMaxComparedSize) return std::nullopt;
    p = pos;
  }
  return Expansion{false, text};
}

template <typename Text>
std::vector<Text> split(const Text& text, typename Text::value_type separator) {
  std::vector<Text> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end == Text::npos ? end : end - start));
    if (end == Text::npos) return pieces;
    start = end + 1;
  }
}

// NUL separates the parts; in code page 932 each part is decoded on its own.
std::vector<std::u16string> parts(const std::string& bytes, bool utf16) {
  if (!utf16) {
    std::vector<std::u16string> decoded;
    for (const std::string& part : split(bytes, '\0')) decoded.push_back(codepage::decode(part));
    return decoded;
  }
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units +=
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  return split(units, u'\0');
}

}  // namespace

// Input: one byte of choices, then the text and the table entries 0, 1, 2, ..., separated by
// NUL. Bit 0 of the choices picks the tag kind; bit 1 reads the rest as UTF-16LE units instead
// of code page 932, as a name typed into a window can hold any, surrogates among them; bit 2
// escapes the values.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::u16string_view opener = (data[0] & 1) != 0 ? tags::kTitleOpener : tags::kFieldOpener;
  std::vector<std::u16string> input =
      parts(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), (data[0] & 2) != 0);

  const std::u16string& text = input[0];
  Table table;
  bool valuesHoldOpener = false;
  for (std::size_t i = 0; i < table.size() && i + 1 < input.size(); ++i) {
    table[i] = input[i + 1];
    valuesHoldOpener = valuesHoldOpener || table[i].find(opener) != std::u16string::npos;
  }

  Escape escape = (data[0] & 4) != 0 ? Escape::Html : Escape::None;
  Expansion result = expanded(text, opener, table, escape);
  if (!result.failed && text.find(opener) == std::u16string::npos && result.text != text) std::abort();
  if (escape == Escape::Html) {
    auto count = [](std::u16string_view s, char16_t c) { return std::count(s.begin(), s.end(), c); };
    if (!result.failed && text.find(u'!') == std::u16string::npos &&
        count(result.text, tags::TAGIN.front()) > count(text, tags::TAGIN.front()))
      std::abort();
  } else if (!valuesHoldOpener) {
    std::optional<Expansion> plain = plainExpansion(text, opener, table);
    if (plain && (plain->failed != result.failed || plain->text != result.text)) std::abort();
  }

  TagPlan plan(text, opener, tags::TAGOUT, Encoding::Cp932, escape);
  std::string planned;
  bool planFailed = false;
  try {
    plan.appendEncoded(table, planned);
  } catch (const Failure&) {
    planFailed = true;
  }
  if (planFailed != result.failed) std::abort();
  if (!result.failed && planned != codepage::encode(result.text)) std::abort();

  // Both passes, as lines and names are expanded; a name from its pattern must come to the same,
  // failures included. Names are never escaped.
  if (escape == Escape::Html) return 0;
  Expansion line;
  try {
    line.text = expandLine(text, table, table);
  } catch (const Failure&) {
    line.failed = true;
  }
  Expansion name;
  try {
    name.text = NamePattern(text).expand(table);
  } catch (const Failure&) {
    name.failed = true;
  }
  if (name.failed != line.failed || name.text != line.text) std::abort();
  return 0;
}
