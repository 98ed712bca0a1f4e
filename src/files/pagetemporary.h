// The temporary files a page is written into before it takes the page's name: private while they
// are written, named for the run that made them and locked while it lives, so that a later run
// can tell its own abandoned ones from a live run's and from anyone else's file.
#pragma once

#include <sys/types.h>

#include <string>

#include "files/descriptor.h"

namespace folimar {

// Creates a new temporary file in folder, readable and writable by the run alone, and holds an
// exclusive lock on it until it is closed; its name goes to name. An invalid Descriptor with errno
// when it cannot.
Descriptor createPageTemporary(int folder, std::string& name);

// Whether entry is a name createPageTemporary could give (".folimar-" and the maker's identity).
bool looksLikePageTemporary(const char* entry);

// Removes entry from folder when it is a temporary file a run left behind: its name is one
// createPageTemporary gives, the process it names is gone, it is a regular file of the run's
// user with no other name, and no one holds its lock. Anything else is left alone; true when
// it was removed.
bool removeAbandonedTemporary(int folder, const char* entry);

// The permission bits a page made by open(2) with 0666 gets now: 0666 less the process's umask.
mode_t newPageMode();

}  // namespace folimar
