// What a face hands the core for one conversion or check: the entries to run with, the settings
// file as the face read it, and whether the entries are stored afterwards.
#pragma once

#include "convert/entries.h"
#include "convert/storedentries.h"

namespace folimar {

// Whether a run stores the entries it used in the settings file. 変換開始 always does; a run from
// the command line only when asked to, so that its options hold for that run alone.
enum class SaveEntries { Yes, No };

struct RunRequest {
  Entries entries;
  // The settings file as the face read it before the run; the run reads it again only when the
  // file changed since (settingsstore.h).
  StoredSettings stored;
  // A check writes nothing, whatever this says.
  SaveEntries save = SaveEntries::No;
};

}  // namespace folimar
