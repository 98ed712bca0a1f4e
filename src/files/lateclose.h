// Descriptors closed on a thread of their own, a batch at a time. A page's last close can cost the
// run more than its writing: the file the link of a finished page leaves behind has its name freed
// through RCU, whose callbacks then preempt the run on its own processor, and the old file of a
// replaced page has its blocks freed, which a file system that discards them at once waits for.
// Closed on another thread, that work goes to another processor.
#pragma once

#include "files/descriptor.h"

namespace folimar::lateclose {

// Closes fd on the closing thread; here at once when many wait already, so that a run never holds
// more than a few hundred descriptors. Only for a file whose close can report nothing the run
// must hear (written through and linked, or only read).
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
