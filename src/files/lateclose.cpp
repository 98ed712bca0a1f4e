#include "files/lateclose.h"

#include <pthread.h>

#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace folimar::lateclose {
namespace {

constexpr std::size_t kMostWaiting = 256;
// The closing thread is woken for this many, or for a drain: one wake-up per page would cost the
// run a system call a page.
constexpr std::size_t kBatch = 32;

struct Closer {
  std::mutex mutex;
  std::condition_variable handed;
  std::condition_variable drained;
  std::vector<Descriptor> waiting;
  std::size_t closing = 0;
  int draining = 0;        // drains waiting for the thread
  bool thread = false;     // whether the closing thread runs
  bool asleep = false;     // whether it waits to be woken
  bool closeHere = false;  // in a child made by fork, which starts no thread
};

Closer* made = nullptr;

// A child made by fork has no closing thread and starts none (a thread of the parent may have
// held a lock of the thread machinery at the fork): it closes its descriptors at once. The
// parent's mutex is held across the fork so that the child never gets it held by a thread it
// does not have.
void beforeFork() { made->mutex.lock(); }
void afterForkInParent() { made->mutex.unlock(); }
void afterForkInChild() {
  made->waiting.clear();
  made->closing = 0;
  made->draining = 0;
  made->thread = false;
  made->asleep = false;
  made->closeHere = true;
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
  ::pthread_setname_np(::pthread_self(), "folimar-close");
  Closer& c = closer();
  std::vector<Descriptor> batch;
  std::unique_lock<std::mutex> lock(c.mutex);
  for (;;) {
    c.asleep = true;
    c.handed.wait(lock, [&] { return c.waiting.size() >= kBatch || (c.draining > 0 && !c.waiting.empty()); });
    c.asleep = false;
    batch.swap(c.waiting);
    c.closing = batch.size();
    lock.unlock();
    batch.clear();
    lock.lock();
    c.closing = 0;
    if (c.waiting.empty()) c.drained.notify_all();
  }
}

// The thread holds every signal back, so that a stop signal reaches the thread it must interrupt,
// such as one waiting to open a pipe for a page.
bool startThread() {
  sigset_t all, old;
  sigfillset(&all);
  if (::pthread_sigmask(SIG_SETMASK, &all, &old) != 0) return false;
  bool started = true;
  try {
    std::thread(closeHanded).detach();
  } catch (const std::system_error&) {
    started = false;
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return started;
}

}  // namespace

void later(Descriptor fd) {
  Closer& c = closer();
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.thread && !c.closeHere) c.thread = startThread();
    if (c.thread && c.waiting.size() + c.closing < kMostWaiting) {
      c.waiting.push_back(std::move(fd));
      if (c.asleep && c.waiting.size() == kBatch) c.handed.notify_one();
      return;
    }
  }
  fd.reset();
}

void drain() {
  Closer& c = closer();
  std::unique_lock<std::mutex> lock(c.mutex);
  if (c.waiting.empty() && c.closing == 0) return;
  ++c.draining;
  c.handed.notify_one();
  c.drained.wait(lock, [&] { return c.waiting.empty() && c.closing == 0; });
  --c.draining;
}

}  // namespace folimar::lateclose
