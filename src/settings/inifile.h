// The settings file: «key = value» lines and comments, read, created when missing, and
// rewritten with its comments, empty lines and key order kept.
#pragma once

#include <string>

#include "settings/settings.h"

namespace folimar {

// Clears the slot names, then overwrites the values the file sets; creates the file with the
// caller's values when it is missing. Never fails: what could not be read stays as it was.
void readini(const std::u16string& fileName, Settings& settings);

// Rewrites the existing file with these values; unrecognised keys are dropped and missing keys
// appended. The new text is written to "$$$.ini" and put in place in one step, so the file is
// never missing or half-written; a Failure leaves it as it was.
void writeini(const std::u16string& fileName, const Settings& settings);

}  // namespace folimar
