// The log of a run: its name, and the refusal to open it over a file the run reads.
#pragma once

#include <string>

#include "convert/entries.h"
#include "convert/storedentries.h"

namespace folimar {

// The log's name, the default one when the entry is empty.
std::u16string logNameOf(const Entries& entries);

// A Failure when the log is a file the run reads, which opening it would empty: the database,
// the template when its name has no tags, the replacement-text files and the settings file when
// the stored settings came from one.
void refuseLogOverInput(const Entries& entries, const std::u16string& logName, const StoredSettings& stored);

}  // namespace folimar
