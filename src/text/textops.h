// The small text operations of the conversion; positions count characters from 1.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace folimar {

// Removes spaces (not the full-width space) at both ends.
std::u16string trim(std::u16string_view text);

// Position of needle in haystack at or after start, or 0. An empty needle in a non-empty
// haystack gives start.
std::size_t instr(std::size_t start, std::u16string_view haystack, std::u16string_view needle);

// Up to count characters from position start; empty from beyond the end.
std::u16string_view mid(std::u16string_view text, std::size_t start, std::size_t count = std::u16string_view::npos);

// The last count characters, or all of text when it is shorter.
std::u16string_view right(std::u16string_view text, std::size_t count);

// Characters as the user sees them: a surrogate pair (a character beyond the first 65536, which
// only UTF-8 files bring) counts as one, and so does a byte that decoded to no character.
std::size_t characterCount(std::u16string_view text);
// The last count characters, never the low half of a pair without its high half.
std::u16string_view lastCharacters(std::u16string_view text, std::size_t count);

// The local time of day as hh:mm:ss.
std::u16string currentTime();

// Whether a and b are the same with the letters A to Z taken as a to z, as setting values are read.
bool sameIgnoringCase(std::u16string_view a, std::u16string_view b);

// ASCII text, such as the literals of messages, as 16-bit text.
std::u16string ascii(std::string_view text);

}  // namespace folimar
