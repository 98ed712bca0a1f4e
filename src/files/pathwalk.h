// A name resolved one part at a time, the way the kernel resolves it, for where the kernel's own
// resolution cannot be used as it is: keeping within a folder on a kernel without openat2, and
// learning every folder entry that a name passes through, links included.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "files/descriptor.h"

namespace folimar {

struct PathWalk {
  // Never above the starting folder: a ".." there, an absolute name or an absolute link target
  // fails with EXDEV, as openat2's RESOLVE_BENEATH does.
  bool confined = false;
  // Called with each folder (a descriptor, valid during the call) and the entry about to be looked
  // up in it; ".." before a step up.
  std::function<void(int folder, const std::string& entry)> looking;
};

// Opens path from folder (AT_FDCWD for the working folder) with open(2)'s flags and mode, following
// links (at most 40 on the way), ".." taken from where the walk is, as the kernel takes it; an
// invalid Descriptor with errno when it cannot.
Descriptor walkPath(int folder, std::string_view path, int flags, mode_t mode, const PathWalk& how = {});

// Whether names kept inside a folder are resolved by the kernel's openat2 or by walkPath. Set to
// false once a kernel answers that it has no openat2 (before 5.6, or a sandbox that hides it);
// tests set it to run the same cases on both ways.
bool useOpenat2();
void setUseOpenat2(bool use);

}  // namespace folimar
