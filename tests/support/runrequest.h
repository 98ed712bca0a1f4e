// A conversion and a check started as a face starts them: the settings file read just before,
// without making it, so that a missing one is made where the run itself would make it.
#pragma once

#include <cstddef>

#include "convert/checkrun.h"
#include "convert/startconvert.h"

namespace folimar::test {

RunRequest requestFor(const Entries& entries, SaveEntries save = SaveEntries::No);

Outcome runConversion(const Entries& entries, Platform& platform, SaveEntries save = SaveEntries::Yes);

CheckReport runCheck(const Entries& entries, std::size_t pageNames = kCheckedPageNames);

}  // namespace folimar::test
