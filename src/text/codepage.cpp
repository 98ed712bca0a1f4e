#include "text/codepage.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "text/asciicopy.h"
#include "text/failure.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace folimar::codepage {
namespace {

constexpr std::uint16_t kNone = 0xFFFF;
// Pairs that decode to a character another pair is the canonical form of get units from here:
// private-use code points that code page 932 itself never produces.
constexpr char16_t kAliasBase = 0xF000;
constexpr char16_t kAliasEnd = 0xF800;

using unicode::isByteEscape;
using unicode::isHighSurrogate;
using unicode::isLowSurrogate;

// Built once from iconv, so a conversion costs a table look-up per character.
struct Tables {
  std::array<std::uint16_t, 256> single{};  // kNone: not a character by itself
  std::array<bool, 256> lead{};             // may start a pair
  std::vector<std::uint16_t> pair;          // [lead * 256 + trail], kNone when invalid
  std::vector<std::uint16_t> encoded;       // [unit]: byte (< 0x100) or pair, kNone
  std::vector<std::uint16_t> aliasBytes;    // [unit - kAliasBase]: the pair it stands for
  std::vector<char16_t> aliasTarget;        // [unit - kAliasBase]: the character it stands for

  Tables() : pair(256 * 256, kNone), encoded(0x10000, kNone) {
    single.fill(kNone);
    iconv_t toUnicode = iconv_open("UTF-16LE", "CP932");
    iconv_t fromUnicode = iconv_open("CP932", "UTF-16LE");
    if (toUnicode == reinterpret_cast<iconv_t>(-1) || fromUnicode == reinterpret_cast<iconv_t>(-1))
      throw Failure("文字コードの変換（iconv）にコードページ 932（CP932）がありません");

    for (int b = 0; b < 256; ++b) {
      char in[1] = {static_cast<char>(b)};
      int result = 0;
      char16_t unit = convertToUnicode(toUnicode, in, 1, result);
      if (result == 0) {
        single[b] = unit;
        encoded[unit] = static_cast<std::uint16_t>(b);
      } else if (result == EINVAL) {
        lead[b] = true;
      }
    }
    for (int l = 0; l < 256; ++l) {
      if (!lead[l]) continue;
      for (int t = 0; t < 256; ++t) {
        char in[2] = {static_cast<char>(l), static_cast<char>(t)};
        int result = 0;
        char16_t unit = convertToUnicode(toUnicode, in, 2, result);
        if (result != 0) continue;
        auto bytes = static_cast<std::uint16_t>(l << 8 | t);
        if (canonicalBytes(fromUnicode, unit) == bytes) {
          pair[bytes] = unit;
          encoded[unit] = bytes;
        } else {
          auto alias = static_cast<char16_t>(kAliasBase + aliasBytes.size());
          pair[bytes] = alias;
          aliasBytes.push_back(bytes);
          aliasTarget.push_back(unit);
        }
      }
    }
    iconv_close(toUnicode);
    iconv_close(fromUnicode);
    if (kAliasBase + aliasBytes.size() > kAliasEnd)
      throw Failure("iconv のコードページ 932 に、同じ文字になるバイト列が多すぎます");
    for (std::size_t i = 0; i < aliasBytes.size(); ++i) encoded[kAliasBase + i] = aliasBytes[i];
    // An escaped byte goes back out as itself; no character of code page 932 is a surrogate.
    for (int b = 0x80; b <= 0xFF; ++b) encoded[kByteEscape + b] = static_cast<std::uint16_t>(b);
  }

  static char16_t convertToUnicode(iconv_t cd, char* in, std::size_t size, int& result) {
    char out[8];
    char* ip = in;
    char* op = out;
    std::size_t il = size;
    std::size_t ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1)) {
      result = errno;
      return 0;
    }
    if (sizeof out - ol != 2) {
      result = EILSEQ;  // nothing, or more than one unit: treat as no character
      return 0;
    }
    result = 0;
    return static_cast<char16_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
  }

  static std::uint16_t canonicalBytes(iconv_t cd, char16_t unit) {
    char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    char out[4];
    char* ip = in;
    char* op = out;
    std::size_t il = 2;
    std::size_t ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || sizeof out - ol != 2) return kNone;
    return static_cast<std::uint16_t>(static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]));
  }
};

const Tables& tables() {
  static const Tables instance;
  return instance;
}

void appendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

void decodeAppend(std::string_view bytes, std::u16string& out) {
  const Tables& t = tables();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  // Each byte gives at most one unit; the text is written through a pointer and cut to size.
  std::size_t start = out.size();
  out.resize(start + bytes.size());
  char16_t* o = out.data() + start;
  while (p < end) {
    ascii::widen(p, end, o);
    if (p == end) break;
    unsigned char b = *p;
    if (t.lead[b] && p + 1 < end) {
      std::uint16_t unit = t.pair[b << 8 | p[1]];
      if (unit != kNone) {
        *o++ = static_cast<char16_t>(unit);
        p += 2;
        continue;
      }
    }
    std::uint16_t unit = t.single[b];
    *o++ = unit != kNone ? static_cast<char16_t>(unit) : static_cast<char16_t>(kByteEscape + b);
    ++p;
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

std::u16string decode(std::string_view bytes) {
  std::u16string out;
  decodeAppend(bytes, out);
  return out;
}

void encodeAppend(std::u16string_view text, std::string& out) {
  const Tables& t = tables();
  const char16_t* p = text.data();
  const char16_t* end = p + text.size();
  // Each unit gives at most two bytes; the bytes are written through a pointer and cut to size.
  std::size_t start = out.size();
  out.resize(start + 2 * text.size());
  char* o = out.data() + start;
  while (p < end) {
    // The ASCII units before the next other one, then a stretch of others.
    ascii::narrow(p, end, o);
    while (p < end && *p >= 0x80) {
      char16_t unit = *p++;
      std::uint16_t bytes = t.encoded[unit];  // escaped bytes included
      if (bytes < 0x100) {
        *o++ = static_cast<char>(bytes);
      } else if (bytes != kNone) {
        *o++ = static_cast<char>(bytes >> 8);
        *o++ = static_cast<char>(bytes & 0xFF);
      } else {
        if (isHighSurrogate(unit) && p < end && isLowSurrogate(*p)) ++p;
        *o++ = '?';
      }
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

std::size_t firstUnencodable(std::u16string_view text) {
  const Tables& t = tables();
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] >= 0x80 && t.encoded[text[i]] == kNone) return i;
  return std::u16string_view::npos;
}

std::string encode(std::u16string_view text) {
  std::string out;
  encodeAppend(text, out);
  return out;
}

std::string toUtf8(std::u16string_view text) {
  // File names are mostly ASCII: those units are copied before anything else is looked at.
  std::size_t ascii = 0;
  while (ascii < text.size() && text[ascii] < 0x80) ++ascii;
  std::string out(ascii, '\0');
  for (std::size_t i = 0; i < ascii; ++i) out[i] = static_cast<char>(text[i]);
  if (ascii == text.size()) return out;

  const Tables& t = tables();
  out.reserve(text.size() * 3);
  for (std::size_t i = ascii; i < text.size(); ++i) {
    char16_t unit = text[i];
    if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      appendUtf8(unicode::fromSurrogates(unit, text[i + 1]), out);
      ++i;
    } else if (isByteEscape(unit)) {
      out += static_cast<char>(unit - kByteEscape);
    } else if (unit >= kAliasBase && static_cast<std::size_t>(unit - kAliasBase) < t.aliasTarget.size()) {
      appendUtf8(t.aliasTarget[unit - kAliasBase], out);
    } else if (unicode::isSurrogate(unit)) {
      appendUtf8(0xFFFD, out);
    } else {
      appendUtf8(unit, out);
    }
  }
  return out;
}

std::u16string fromUtf8(std::string_view text) { return utf8::decode(text); }

}  // namespace folimar::codepage
