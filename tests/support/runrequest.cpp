/*
 * Builds a RunRequest from entries and the stored settings loaded with MissingSettings::Assume,
 * then hands it to startconvert or checkrun; a check never saves entries.
 */
#include "support/runrequest.h"

namespace folimar::test {

RunRequest requestFor(const Entries& entries, SaveEntries save) {
  return {entries, loadStoredSettings(MissingSettings::Assume), save};
}

Outcome runConversion(const Entries& entries, Platform& platform, SaveEntries save) {
  return startconvert(requestFor(entries, save), platform);
}

CheckReport runCheck(const Entries& entries, std::size_t pageNames) { return checkrun(requestFor(entries), pageNames); }

}  // namespace folimar::test
