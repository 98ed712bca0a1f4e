// The settings file as a face reads it, once for each run, check or window: the stored values, the
// entries they give (what the settings window shows in its boxes, and what a conversion from the
// command line starts from), and the state of the file they came from.
#pragma once

#include <optional>

#include "convert/entries.h"
#include "settings/settings.h"
#include "settings/settingsstamp.h"

namespace folimar {

// The count as text without its sign position: an absent count gives "0".
Entries storedEntries(const Settings& stored);

struct StoredSettings {
  Settings values;
  // The file the values were read from, taken before it was read, so that a change while it was
  // read shows as well; none when there was no file to read.
  std::optional<SettingsStamp> stamp;

  Entries entries() const { return storedEntries(values); }
};

// What a missing settings file means to the reader.
enum class MissingSettings {
  Create,  // it is made with the values a new folder starts with, as the windows and a run do
  Assume   // those values are taken and no file is made, as a check does
};

// Reads the settings file of the working folder. Never fails but for a stop that ended the wait
// for a pipe's bytes: what could not be read stays as a new folder has it.
StoredSettings loadStoredSettings(MissingSettings missing);

}  // namespace folimar
