#include "files/filewatch.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include "files/descriptor.h"
#include "files/pathwalk.h"

namespace folimar {
namespace {

// Whatever can make the file's lines differ.
constexpr std::uint32_t kFileChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
// Whatever can make an entry of the folder reach another file, or a step up from it another folder.
constexpr std::uint32_t kFolderChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;

// Watches are added by name; this one names exactly the file or folder that fd is open on.
std::string nameOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// SIGIOs taken: each says that some watch of the process has events waiting. One count for all
// watches, since the signal does not say whose: a watch that finds nothing has read once too often.
std::atomic<std::uint64_t> signalsTaken{0};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "counted in a signal handler");

void takeSignal(int) { signalsTaken.fetch_add(1, std::memory_order_release); }

// A number for the calling thread that no other thread of the process ever has, even after it
// ended (a pthread_t may be had again by a later thread).
std::uint64_t thisThread() {
  static std::atomic<std::uint64_t> threads{0};
  thread_local const std::uint64_t number = ++threads;
  return number;
}

// SIGIO is taken here unless some other part of the process handles it: asked at every new
// watch, so that a handler put in its place since turns later watches back to reading each time.
bool signalTaken() {
  static std::mutex installing;
  std::lock_guard<std::mutex> lock(installing);
  struct sigaction now {};
  if (::sigaction(SIGIO, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO)) return false;
  if (now.sa_handler == takeSignal) return true;
  if (now.sa_handler != SIG_DFL) return false;
  struct sigaction action {};
  action.sa_handler = takeSignal;
  // An interrupted read or write of the run goes on as if nothing had come.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  return ::sigaction(SIGIO, &action, nullptr) == 0;
}

// Asks the kernel to signal the calling thread whenever events wait at fd. Not on a thread that
// holds SIGIO back, where the signal would wait too.
bool signalThisThread(int fd) {
  sigset_t held;
  if (::pthread_sigmask(SIG_BLOCK, nullptr, &held) != 0 || sigismember(&held, SIGIO) || !signalTaken()) return false;
  f_owner_ex owner{F_OWNER_TID, ::gettid()};
  if (::fcntl(fd, F_SETOWN_EX, &owner) != 0) return false;
  int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_ASYNC) == 0;
}

}  // namespace

FileWatch::FileWatch()
    : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), thread_(thisThread()),
      signalsRead_(signalsTaken.load(std::memory_order_acquire)) {
  signalled_ = fd_.valid() && signalThisThread(fd_.get());
}

bool FileWatch::mark(int fd, std::uint32_t mask, const std::string& entry, Watch& watch) {
  int wd = ::inotify_add_watch(fd_.get(), nameOf(fd).c_str(), mask);
  if (wd < 0) return false;
  ++uses_[wd];
  ++marks_[{wd, entry}];
  watch.marks.emplace_back(wd, entry);
  return true;
}

FileWatch::Watch FileWatch::add(const std::string& path) {
  Watch watch;
  if (!fd_.valid() || lost_) return watch;
  watch.since = refreshes_;
  // Each folder is watched before its entry is looked up, and the file before it is read, so that
  // a change made once the finding began shows.
  bool marked = true;
  PathWalk walk;
  walk.looking = [&](int folder, const std::string& entry) {
    // Where a step up leads depends on where the folder is, not on its entries.
    if (marked) marked = mark(folder, kFolderChanges, entry == ".." ? "" : entry, watch);
  };
  Descriptor file = walkPath(AT_FDCWD, path, O_PATH, 0, walk);
  if (marked && file.valid()) {
    watch.reached = stampOfDescriptor(file.get());
    if (mark(file.get(), kFileChanges, "", watch)) return watch;
  }
  remove(watch);
  return watch;
}

void FileWatch::remove(Watch& watch) {
  for (const Mark& m : watch.marks) {
    auto held = marks_.find(m);
    if (held != marks_.end() && --held->second == 0) {
      marks_.erase(held);
      lastChange_.erase(m);
    }
    auto use = uses_.find(m.first);
    if (use == uses_.end() || --use->second > 0) continue;
    ::inotify_rm_watch(fd_.get(), use->first);
    uses_.erase(use);
  }
  watch = {};
}

void FileWatch::refresh() {
  if (!fd_.valid() || uses_.empty()) return;
  if (rounds_ > 0) {
    if (refreshedInRound_) return;
    refreshedInRound_ = true;
  }
  // The kernel signals the thread as it queues an event: a change this thread made is counted by
  // the time the call that made it returns, and one made elsewhere a moment later. The count is
  // taken before the read, so that an event queued after the read is read at the next refresh.
  if (signalled_ && thisThread() == thread_) {
    std::uint64_t signals = signalsTaken.load(std::memory_order_acquire);
    if (signals == signalsRead_) return;
    signalsRead_ = signals;
  }
  alignas(inotify_event) char buffer[4096];
  bool counted = false;
  for (;;) {
    ssize_t got = ::read(fd_.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    if (!counted) ++refreshes_;
    counted = true;
    for (ssize_t at = 0; at < got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      at += static_cast<ssize_t>(sizeof event + event.len);
      if (event.mask & IN_Q_OVERFLOW) lost_ = true;
      // Events of a watch removed before are left out; the kernel's own removal of a watch, when
      // its file is deleted, comes as IN_IGNORED and counts as a change.
      if (!uses_.contains(event.wd)) continue;
      if (event.len > 0) {
        Mark entry{event.wd, std::string(name, ::strnlen(name, event.len))};
        if (marks_.contains(entry)) lastChange_[entry] = refreshes_;
        continue;
      }
      // The file or folder itself: every entry watched in a folder that moved goes with it.
      for (auto m = marks_.lower_bound({event.wd, ""}); m != marks_.end() && m->first.first == event.wd; ++m)
        lastChange_[m->first] = refreshes_;
    }
  }
}

bool FileWatch::changed(const Watch& watch) const {
  if (watch.marks.empty() || lost_) return true;
  for (const Mark& m : watch.marks) {
    auto last = lastChange_.find(m);
    if (last != lastChange_.end() && last->second > watch.since) return true;
  }
  return false;
}

}  // namespace folimar
