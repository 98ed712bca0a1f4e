#include "convert/settingsstore.h"

#include <utility>

namespace folimar {

SettingsStore::SettingsStore(StoredSettings read) : read_(std::move(read)) {}

const StoredSettings& SettingsStore::current() {
  if (checked_) return read_;
  checked_ = true;
  // Under the lock no rewrite of this program's can move the file on, so one look is enough.
  std::optional<SettingsStamp> now = settingsStampOf(kSettingsFile);
  if (now && now->regular && now == read_.stamp) return read_;
  read_ = StoredSettings{{}, now};
  readini(kSettingsFile, read_.values);
  if (!read_.stamp) read_.stamp = settingsStampOf(kSettingsFile);
  return read_;
}

void SettingsStore::save(const Settings& values, const InUse& inUse) {
  // Under the lock no other rewrite is under way: a "$$$.ini" may be what a killed one left.
  removeStaleRewrite(kSettingsFile, inUse);
  writeini(kSettingsFile, values);
}

StaleRewrite SettingsStore::clearStaleRewrite(const InUse& inUse) { return removeStaleRewrite(kSettingsFile, inUse); }

}  // namespace folimar
