// The settings file: «key = value» lines and comments, read, created when missing, and
// rewritten with its comments, empty lines and key order kept.
#pragma once

#include <string>
#include <string_view>

#include "settings/settings.h"
#include "text/encoding.h"

namespace folimar {

// Clears the slot names, then overwrites the values the file sets; creates the file with the
// caller's values when it is missing. A file that starts with a UTF-8 byte-order mark is read as
// UTF-8, any other as code page 932. Never fails: what could not be read stays as it was.
void readini(const std::u16string& fileName, Settings& settings);

// The message for a value that the file cannot hold, naming the entry and the first such
// character (code page 932 would store it as "?"); empty when the value can be stored, as
// every value can in UTF-8.
std::u16string unstorableValue(std::u16string_view entry, std::u16string_view value,
                               Encoding encoding = Encoding::Cp932);

// Rewrites the existing file with these values; unrecognised keys are dropped and missing keys
// appended, the encoding's only when it is not code page 932. The file is written in the encoding
// settings.encoding names (settings/encodingkey.h). The new text is written to "$$$.ini" and put in place in one step, so the file is
// never missing or half-written; a Failure leaves it as it was.
void writeini(const std::u16string& fileName, const Settings& settings);

}  // namespace folimar
