// The 文字コード entry of the settings file, «encoding = UTF-8» or «encoding = CP932», and how
// the file itself is stored for each: a file without the entry is code page 932, as every file
// was before there was a choice.
#pragma once

#include <optional>
#include <string_view>

#include "text/encoding.h"

namespace folimar {

class TextWriter;

inline constexpr std::u16string_view kCp932Name = u"CP932";
inline constexpr std::u16string_view kUtf8Name = u"UTF-8";

// The value written for an encoding.
constexpr std::u16string_view encodingName(Encoding encoding) {
  return encoding == Encoding::Utf8 ? kUtf8Name : kCp932Name;
}

// The encoding a stored or typed value names, in either case; an empty value is code page 932.
// None for any other value.
std::optional<Encoding> encodingNamed(std::u16string_view value);

// Sets up file for the settings text of a run in that encoding: UTF-8 with a byte-order mark, so
// that the mark tells how to read it back, and CR LF, so that Windows editors show its lines; or
// code page 932 as always.
void startSettingsText(TextWriter& file, Encoding encoding);

// Whether a rewrite appends the entry to a file that lacks it: only a stored value other than
// code page 932 must be written, so that files of code page 932 runs stay as they were.
bool appendsEncodingEntry(std::u16string_view stored);

}  // namespace folimar
