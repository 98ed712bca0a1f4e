// The HTML エスケープ entry of the settings file, «escape = html» or «escape = none»: a file
// without it escapes nothing, as every file did before there was a choice, and a file the program
// creates escapes, so that a new folder's pages show its values as text.
#pragma once

#include <optional>
#include <string_view>

#include "text/htmlescape.h"

namespace folimar {

inline constexpr std::u16string_view kEscapeHtmlName = u"html";
inline constexpr std::u16string_view kEscapeNoneName = u"none";

// The value written for a choice.
constexpr std::u16string_view escapeName(Escape escape) {
  return escape == Escape::Html ? kEscapeHtmlName : kEscapeNoneName;
}

// The choice a stored or typed value names, in either case; an empty value is none. None for any
// other value.
std::optional<Escape> escapeNamed(std::u16string_view value);

// Whether a rewrite appends the entry to a file that lacks it: only a value that escapes, so that
// the files of folders that never chose stay as they were.
bool appendsEscapeEntry(std::u16string_view stored);

}  // namespace folimar
