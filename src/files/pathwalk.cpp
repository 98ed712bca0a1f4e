#include "files/pathwalk.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>

#include "files/descriptor.h"

namespace folimar {
namespace {

constexpr int kMaxLinks = 40;  // the kernel's own limit
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

Descriptor failWith(int error) {
  errno = error;
  return {};
}

// Puts the parts of path in front of those still to walk, in order. An empty part after the last
// "/" stays, so that "x/" still has to be a folder.
void prepend(std::deque<std::string>& parts, std::string_view path) {
  if (path.starts_with('/')) path.remove_prefix(1);
  std::deque<std::string> front;
  for (;;) {
    std::size_t slash = path.find('/');
    front.emplace_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  parts.insert(parts.begin(), front.begin(), front.end());
}

// The target of the link that fd (opened with O_PATH | O_NOFOLLOW) or entry in folder is.
bool readLink(int folder, const char* entry, std::string& target) {
  char buffer[PATH_MAX];
  ssize_t size = ::readlinkat(folder, entry, buffer, sizeof buffer);
  if (size < 0) return false;
  if (static_cast<std::size_t>(size) == sizeof buffer) {
    errno = ENAMETOOLONG;
    return false;
  }
  target.assign(buffer, static_cast<std::size_t>(size));
  return true;
}

std::atomic<bool> openat2InUse{true};

bool isLink(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

Descriptor walkPath(int folder, std::string_view path, int flags, mode_t mode, const PathWalk& how) {
  if (path.empty()) return failWith(ENOENT);
  if (path.starts_with('/') && how.confined) return failWith(EXDEV);
  Descriptor here(path.starts_with('/') ? ::open("/", kFolderFlags) : ::openat(folder, ".", kFolderFlags));
  if (!here.valid()) return here;
  // How far below the starting folder the walk is; only a confined walk needs to know.
  int depth = 0;
  int links = 0;
  std::deque<std::string> parts;
  prepend(parts, path);

  while (!parts.empty()) {
    std::string part = std::move(parts.front());
    parts.pop_front();
    bool last = parts.empty();
    if (part.empty() || part == ".") {
      if (last) return Descriptor(::openat(here.get(), ".", flags | O_CLOEXEC, mode));
      continue;
    }
    if (how.looking) how.looking(here.get(), part);
    if (part == "..") {
      if (how.confined && depth == 0) return failWith(EXDEV);
      Descriptor up(::openat(here.get(), "..", kFolderFlags));
      if (!up.valid()) return up;
      here = std::move(up);
      --depth;
      if (last) return Descriptor(::openat(here.get(), ".", flags | O_CLOEXEC, mode));
      continue;
    }

    std::string target;
    if (last) {
      Descriptor fd(::openat(here.get(), part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
      if (fd.valid()) {
        // O_PATH with O_NOFOLLOW opens a link itself instead of refusing it.
        if (!(flags & O_PATH) || !isLink(fd.get())) return fd;
        if (!readLink(fd.get(), "", target)) return failWith(errno);
      } else {
        // O_NOFOLLOW refuses a link with ELOOP, or with ENOTDIR when O_DIRECTORY asks for a
        // folder; a part that is no link keeps the error.
        int error = errno;
        if (error != ELOOP && error != ENOTDIR) return fd;
        if (!readLink(here.get(), part.c_str(), target)) return failWith(error);
      }
    } else {
      Descriptor next(::openat(here.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      if (!next.valid()) return next;
      struct stat info {};
      if (::fstat(next.get(), &info) != 0) return failWith(errno);
      if (S_ISDIR(info.st_mode)) {
        here = std::move(next);
        ++depth;
        continue;
      }
      if (!S_ISLNK(info.st_mode)) return failWith(ENOTDIR);
      if (!readLink(next.get(), "", target)) return failWith(errno);
    }

    // A link: its target takes its place, from the folder the link is in.
    if (++links > kMaxLinks) return failWith(ELOOP);
    if (target.empty()) return failWith(ENOENT);
    if (target.starts_with('/')) {
      if (how.confined) return failWith(EXDEV);
      here = Descriptor(::open("/", kFolderFlags));
      if (!here.valid()) return here;
    }
    prepend(parts, target);
  }
  return Descriptor(::openat(here.get(), ".", flags | O_CLOEXEC, mode));
}

bool useOpenat2() { return openat2InUse.load(std::memory_order_relaxed); }

void setUseOpenat2(bool use) { openat2InUse.store(use, std::memory_order_relaxed); }

}  // namespace folimar
