// The log of a run: the refusal to open it over a file the run reads.
#pragma once

#include <string>

#include "convert/entries.h"
#include "convert/storedentries.h"

namespace folimar {

// A Failure when the log is a file the run reads, which opening it would empty: the database,
// the template when its name has no tags, the replacement-text files and the settings file when
// the stored settings came from one.
void refuseLogOverInput(const Entries& entries, const std::u16string& logName, const StoredSettings& stored);

}  // namespace folimar
