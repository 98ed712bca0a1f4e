#include "files/filewatch.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

}  // namespace

FileWatch::FileWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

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
