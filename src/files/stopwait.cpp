#include "files/stopwait.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace folimar::stopwait {
namespace {

// Both sequentially consistent: request() sets the flag and then looks for the pipe, a wait makes
// the pipe and then looks at the flag, so one of them always sees the other and no stop is lost
// between a wait's look at the flag and its poll.
std::atomic<bool> asked{false};
// The pipe a stop writes a byte into, which wakes every poll on its read end; -1 until made.
std::atomic<int> wakeRead{-1};
std::atomic<int> wakeWrite{-1};
std::once_flag made;

void makePipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wakeWrite.store(ends[1]);
  wakeRead.store(ends[0]);
}

}  // namespace

void request() noexcept {
  int saved = errno;  // a signal handler must leave errno as the interrupted code had it
  asked.store(true);
  int fd = wakeWrite.load();
  if (fd >= 0 && ::write(fd, "s", 1) < 0) {
    // A full pipe wakes a poll as well as one more byte would.
  }
  errno = saved;
}

bool requested() noexcept { return asked.load(); }

void clear() noexcept {
  asked.store(false);
  int fd = wakeRead.load();
  if (fd < 0) return;
  char drained[64];
  while (::read(fd, drained, sizeof drained) > 0) {
  }
}

void prepare() { std::call_once(made, makePipe); }

void untilReadable(int fd) {
  prepare();
  for (;;) {
    if (asked.load()) throw Stopped();
    pollfd waits[2] = {{fd, POLLIN, 0}, {wakeRead.load(), POLLIN, 0}};
    // Without the pipe (no descriptor was left to make it), a stop is seen within a second.
    int ready = ::poll(waits, 2, waits[1].fd >= 0 ? -1 : 1000);
    if (ready < 0 && errno != EINTR) return;  // the read that follows reports what is wrong
    if (asked.load()) throw Stopped();
    if (ready > 0 && waits[0].revents != 0) return;
  }
}

}  // namespace folimar::stopwait
