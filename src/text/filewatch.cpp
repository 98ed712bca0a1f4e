#include "text/filewatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace folimar {
namespace {

// Whatever can make the file's lines differ, or its name reach another file.
constexpr std::uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;

}  // namespace

FileWatch::FileWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FileWatch::~FileWatch() {
  if (fd_ >= 0) ::close(fd_);
}

FileWatch::Watch FileWatch::add(const std::string& path) {
  if (fd_ < 0 || lost_) return {};
  int wd = ::inotify_add_watch(fd_, path.c_str(), kChanges);
  if (wd < 0) return {};
  ++uses_[wd];
  return {wd, refreshes_};
}

void FileWatch::remove(Watch& watch) {
  auto use = uses_.find(watch.wd);
  watch = {};
  if (use == uses_.end() || --use->second > 0) return;
  ::inotify_rm_watch(fd_, use->first);
  lastChange_.erase(use->first);
  uses_.erase(use);
}

void FileWatch::refresh() {
  if (fd_ < 0 || uses_.empty()) return;
  alignas(inotify_event) char buffer[4096];
  bool counted = false;
  for (;;) {
    ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    if (!counted) ++refreshes_;
    counted = true;
    for (ssize_t at = 0; at < got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      at += static_cast<ssize_t>(sizeof event + event.len);
      if (event.mask & IN_Q_OVERFLOW) lost_ = true;
      // Events of a watch removed before are left out; the kernel's own removal of a watch, when
      // its file is deleted, comes as IN_IGNORED and counts as a change.
      if (uses_.contains(event.wd)) lastChange_[event.wd] = refreshes_;
    }
  }
}

bool FileWatch::changed(const Watch& watch) const {
  if (watch.wd < 0 || lost_) return true;
  auto last = lastChange_.find(watch.wd);
  return last != lastChange_.end() && last->second > watch.since;
}

}  // namespace folimar
