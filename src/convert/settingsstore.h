// The settings file while it may be rewritten: the conversion and the replacement-text window both
// go through this, so that neither rewrites it without the working folder's lock, without the
// values as they are under that lock, or over a "$$$.ini" a killed rewrite left.
#pragma once

#include <functional>
#include <optional>

#include "convert/storedentries.h"
#include "files/filestamp.h"
#include "files/runlock.h"
#include "settings/inifile.h"
#include "settings/settings.h"

namespace folimar {

class SettingsStore {
public:
  // Tells the files the caller reads or writes, which a clean-up keeps whatever they look like.
  using InUse = std::function<bool(const FileStamp&)>;

  // Locks the working folder at once, or throws Busy when another run or window holds it. read is
  // the file as the caller read it before it took the lock.
  explicit SettingsStore(StoredSettings read);

  // The stored values as they are under the lock: those read before, while the file is the one
  // they came from; otherwise read again, a missing file made as readini makes it. Another
  // instance's replacement-text window may have written between the two.
  const StoredSettings& current();

  // Clears the "$$$.ini" a killed rewrite left, then rewrites the file with values: the keys of
  // this program as given, every other line as the file has it now. Failures: those of writeini,
  // a "$$$.ini" that is not provably a killed rewrite's among them.
  void save(const Settings& values, const InUse& inUse = {});

  // For a run that stores nothing: clears what save clears, and tells what it found.
  StaleRewrite clearStaleRewrite(const InUse& inUse = {});

private:
  FolderLock lock_;
  StoredSettings read_;
  bool checked_ = false;
};

}  // namespace folimar
