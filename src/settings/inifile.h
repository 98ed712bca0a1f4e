// The settings file: «key = value» lines and comments, read, created when missing, and
// rewritten with its comments, empty lines and key order kept.
#pragma once

#include <string>
#include <string_view>

#include "settings/settings.h"

namespace folimar {

// Clears the slot names, then overwrites the values the file sets; creates the file with the
// caller's values when it is missing. Never fails: what could not be read stays as it was.
void readini(const std::u16string& fileName, Settings& settings);

// The message for a value that the file cannot hold, naming the entry and the first such
// character (code page 932 would store it as "?"); empty when the value can be stored.
std::u16string unstorableValue(std::u16string_view entry, std::u16string_view value);

// Rewrites the existing file with these values; unrecognised keys are dropped and missing keys
// appended. The new text is written to "$$$.ini" and put in place in one step, so the file is
// never missing or half-written; a Failure leaves it as it was.
void writeini(const std::u16string& fileName, const Settings& settings);

// Removes the "$$$.ini" that a rewrite killed half way left beside the file. Only for a caller
// that holds the working folder's lock, under which no other rewrite can be running.
void removeStaleRewrite(const std::u16string& fileName);

}  // namespace folimar
