// One conversion at a time in a working folder: a run, and a rewrite of the settings file from
// the replacement-text window, hold an exclusive lock on the folder itself while they work, or,
// where the file system locks only files open for writing (NFS), on ".folimar.lock" in it. The
// lock goes with the process, so a killed run leaves none behind.
#pragma once

#include "files/descriptor.h"

namespace folimar {

class FolderLock {
public:
  // Locks the working folder at once, or throws Busy when another process holds it.
  FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

private:
  Descriptor fd_;
};

}  // namespace folimar
