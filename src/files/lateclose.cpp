#include "files/lateclose.h"

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace folimar::lateclose {
namespace {

constexpr std::size_t kMostWaiting = 256;

struct Closer {
  std::mutex mutex;
  std::condition_variable handed;
  std::condition_variable drained;
  std::deque<Descriptor> waiting;
  std::size_t closing = 0;
  bool thread = false;  // whether the closing thread runs
};

Closer* made = nullptr;

// A child made by fork has no closing thread, and its parent's mutex is held across the fork so
// that the child never gets it held by a thread it does not have.
void beforeFork() { made->mutex.lock(); }
void afterForkInParent() { made->mutex.unlock(); }
void afterForkInChild() {
  made->waiting.clear();
  made->closing = 0;
  made->thread = false;
  made->mutex.unlock();
}

// Never destroyed: the thread may still wait on it while the process exits.
Closer& closer() {
  static Closer* const closer = [] {
    made = new Closer;
    ::pthread_atfork(beforeFork, afterForkInParent, afterForkInChild);
    return made;
  }();
  return *closer;
}

void closeHanded() {
  Closer& c = closer();
  std::unique_lock<std::mutex> lock(c.mutex);
  for (;;) {
    c.handed.wait(lock, [&] { return !c.waiting.empty(); });
    Descriptor fd = std::move(c.waiting.front());
    c.waiting.pop_front();
    ++c.closing;
    lock.unlock();
    fd.reset();
    lock.lock();
    --c.closing;
    if (c.waiting.empty() && c.closing == 0) c.drained.notify_all();
  }
}

}  // namespace

void later(Descriptor fd) {
  Closer& c = closer();
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.thread && c.waiting.size() + c.closing < kMostWaiting) {
      try {
        std::thread(closeHanded).detach();
        c.thread = true;
      } catch (const std::system_error&) {
      }
    }
    if (c.thread && c.waiting.size() + c.closing < kMostWaiting) {
      c.waiting.push_back(std::move(fd));
      c.handed.notify_one();
      return;
    }
  }
  fd.reset();
}

void drain() {
  Closer& c = closer();
  std::unique_lock<std::mutex> lock(c.mutex);
  c.drained.wait(lock, [&] { return c.waiting.empty() && c.closing == 0; });
}

}  // namespace folimar::lateclose
