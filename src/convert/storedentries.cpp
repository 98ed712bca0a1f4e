#include "convert/storedentries.h"

#include "settings/inifile.h"
#include "text/number.h"

namespace folimar {

Entries storedEntries(const Settings& stored) {
  // A negative count keeps its minus sign, so it fails the count check on the next start
  // instead of passing as its positive value.
  return {stored.dbfilename,  numtextTrimmed(stored.dbfieldnum.value_or(0)),
          stored.temfilename, stored.outfilename,
          stored.logfilename, stored.encoding,
          stored.escape};
}

StoredSettings loadStoredSettings(MissingSettings missing) {
  StoredSettings stored;
  stored.stamp = settingsStampOf(kSettingsFile);
  if (!stored.stamp && missing == MissingSettings::Assume) {
    startNewFolder(stored.values);
    return stored;
  }
  readini(kSettingsFile, stored.values);
  return stored;
}

}  // namespace folimar
