// Files a run replaced, closed on a thread of their own. The last close of a file that has no name
// any more frees its blocks, and a file system mounted to discard freed blocks waits for the disk
// there, page after replaced page; the run goes on meanwhile.
#pragma once

#include "files/descriptor.h"

namespace folimar::lateclose {

// Closes fd on the closing thread; here at once when many wait already, so that a run never holds
// more than a few hundred descriptors.
void later(Descriptor fd);
// Returns once every descriptor handed over so far is closed.
void drain();

// Drains when a run's pages are done, however it ends.
class DrainAtEnd {
public:
  DrainAtEnd() = default;
  ~DrainAtEnd() { drain(); }
  DrainAtEnd(const DrainAtEnd&) = delete;
  DrainAtEnd& operator=(const DrainAtEnd&) = delete;
};

}  // namespace folimar::lateclose
