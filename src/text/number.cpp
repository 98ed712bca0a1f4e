#include "text/number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace folimar {
namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int digitValue(char16_t c, int base) {
  int value = -1;
  if (c >= u'0' && c <= u'9') value = c - u'0';
  else if (c >= u'a' && c <= u'f') value = c - u'a' + 10;
  else if (c >= u'A' && c <= u'F') value = c - u'A' + 10;
  return value < base ? value : -1;
}

double radixValue(std::u16string_view digits, int base, bool& whole) {
  double value = 0;
  std::size_t taken = 0;
  for (char16_t c : digits) {
    int d = digitValue(c, base);
    if (d < 0) break;
    value = value * base + d;
    ++taken;
  }
  whole = taken > 0 && taken == digits.size();
  return value;
}

// What strtod gives for a number beyond the double range: infinity with its sign for one too
// large, zero with its sign for one too small.
double outOfRange(const char* first, const char* end) {
  bool negative = *first == '-';
  const char* exponent = std::find_if(first, end, [](char c) { return c == 'e'; });
  bool large = exponent == end || exponent[1] != '-';
  double magnitude = large ? HUGE_VAL : 0.0;
  return negative ? -magnitude : magnitude;
}

}  // namespace

double valnum(std::u16string_view text) {
  bool whole = false;
  return valnum(text, whole);
}

double valnum(std::u16string_view text, bool& whole) {
  whole = false;
  std::u16string packed;
  packed.reserve(text.size());
  for (char16_t c : text)
    if (c != u' ' && c != u'\t' && c != u'\n') packed += c;

  if (packed.size() >= 2 && packed[0] == u'&') {
    if (packed[1] == u'H' || packed[1] == u'h') return radixValue(std::u16string_view(packed).substr(2), 16, whole);
    if (packed[1] == u'O' || packed[1] == u'o') return radixValue(std::u16string_view(packed).substr(2), 8, whole);
  }

  // Copy what fits the number syntax into plain ASCII for strtod.
  std::string number;
  std::size_t i = 0;
  auto takeDigits = [&] {
    std::size_t start = i;
    while (i < packed.size() && isDigit(packed[i])) number += static_cast<char>(packed[i++]);
    return i > start;
  };
  if (i < packed.size() && (packed[i] == u'+' || packed[i] == u'-')) number += static_cast<char>(packed[i++]);
  bool digits = takeDigits();
  if (i < packed.size() && packed[i] == u'.') {
    number += '.';
    ++i;
    digits = takeDigits() || digits;
  }
  if (!digits) return 0;
  if (i < packed.size() && (packed[i] == u'E' || packed[i] == u'e' || packed[i] == u'D' || packed[i] == u'd')) {
    std::size_t mark = i++;
    std::string exponent = "e";
    if (i < packed.size() && (packed[i] == u'+' || packed[i] == u'-')) exponent += static_cast<char>(packed[i++]);
    std::size_t start = i;
    while (i < packed.size() && isDigit(packed[i])) exponent += static_cast<char>(packed[i++]);
    if (i > start) number += exponent;
    else i = mark;
  }
  whole = i == packed.size();
  // Not strtod: it follows the process's locale, which the windows set from the user's, so under
  // a decimal comma it would stop at the point. from_chars reads the point alone, and rounds as
  // correctly; it leaves a number beyond the double range as infinity or zero, as strtod does.
  double value = 0;
  const char* first = number.data() + (number[0] == '+' ? 1 : 0);
  auto [end, error] = std::from_chars(first, number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) return outOfRange(first, end);
  return value;
}

std::u16string numtext(double value) {
  std::u16string out(1, value < 0 ? u'-' : u' ');
  if (std::isnan(value)) return out + u"NaN";
  if (std::isinf(value)) return out + u"1.#INF";
  double magnitude = std::fabs(value);
  if (magnitude == 0) return out + u'0';

  // 15 significant digits, then trailing zeros dropped: "d.dddddddddddddde+XX" gives the digits
  // and the exponent.
  char scientific[32];
  char* end =
      std::to_chars(scientific, scientific + sizeof scientific, magnitude, std::chars_format::scientific, 14).ptr;
  const char* e = std::find(scientific, end, 'e');
  int exponent = 0;
  std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
  char digits[16];
  std::size_t count = 0;
  digits[count++] = scientific[0];
  for (const char* d = scientific + 2; d < e; ++d) digits[count++] = *d;
  while (count > 1 && digits[count - 1] == '0') --count;

  auto put = [&](char c, std::size_t times = 1) { out.append(times, static_cast<char16_t>(c)); };
  auto putDigits = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) put(digits[i]);
  };
  if (exponent >= 15 || exponent < -4) {
    put(digits[0]);
    if (count > 1) {
      put('.');
      putDigits(1, count);
    }
    int shown = std::abs(exponent);
    put('E');
    put(exponent < 0 ? '-' : '+');
    if (shown >= 100) put(static_cast<char>('0' + shown / 100));
    put(static_cast<char>('0' + shown / 10 % 10));
    put(static_cast<char>('0' + shown % 10));
  } else if (exponent >= 0) {
    auto whole = static_cast<std::size_t>(exponent) + 1;
    putDigits(0, std::min(count, whole));
    if (count <= whole) {
      put('0', whole - count);
    } else {
      put('.');
      putDigits(whole, count);
    }
  } else {
    put('.');
    put('0', static_cast<std::size_t>(-exponent - 1));
    putDigits(0, count);
  }
  return out;
}

std::u16string numtextTrimmed(double value) {
  std::u16string text = numtext(value);
  if (text[0] == u' ') text.erase(0, 1);
  return text;
}

double roundHalfEven(double value) { return std::nearbyint(value); }

}  // namespace folimar
