#include "files/folder.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>

#include "files/pathwalk.h"
#include "files/stopwait.h"
#include "text/failure.h"
#include "text/shown.h"

namespace folimar {
namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// Opens rest from folder without letting the resolution leave it: EXDEV when it would.
Descriptor openBeneath(int folder, const std::string& rest, int flags, mode_t mode) {
  if (useOpenat2()) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_BENEATH;
    for (int tries = 0;; ++tries) {
      long fd = ::syscall(SYS_openat2, folder, rest.c_str(), &how, sizeof how);
      if (fd >= 0) return Descriptor(static_cast<int>(fd));
      // EAGAIN: a rename elsewhere raced with a "..", and the kernel could not be sure it stayed.
      // EINTR: a signal; a stop signal ends the wait of a FIFO's open instead.
      if ((errno == EINTR && !stopwait::requested()) || (errno == EAGAIN && tries < 100)) continue;
      if (errno != ENOSYS) return {};
      break;
    }
    // The walk does the work from now on.
    setUseOpenat2(false);
  }
  return walkPath(folder, rest, flags, mode, {.confined = true, .looking = {}});
}

// Longer than any Linux file system takes a name (NAME_MAX), or than open(2) takes a path.
bool tooLong(std::string_view path) {
  if (path.size() >= PATH_MAX) return true;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash - start > NAME_MAX) return true;
    start = slash + 1;
  }
  return false;
}

// The folders of name, the part before its last "/", cannot be made.
std::string cannotMake(std::u16string_view name, int error) {
  std::size_t slash = name.rfind(u'/');
  std::u16string_view folders = name.substr(0, slash == 0 ? 1 : slash);
  return "フォルダー" + quotedName(folders) + " を作成できません（" + systemReason(error) + "）";
}

}  // namespace

Folder::Folder(std::u16string prefix, Outside outside)
    : prefix_(std::move(prefix)), prefixPath_(fileSystemName(prefix_)), outside_(std::move(outside)), confined_(true) {}

Folder& Folder::working() {
  // Holds no descriptor and never changes, so one serves every caller.
  static Folder folder;
  return folder;
}

int Folder::descriptor(bool make) {
  if (prefix_.empty()) return AT_FDCWD;
  if (fd_.valid()) return fd_.get();
  Descriptor fd(::open(prefixPath_.c_str(), kFolderFlags));
  if (!fd.valid() && errno == ENOENT && make) {
    std::error_code error;
    std::filesystem::create_directories(prefixPath_, error);
    if (error) {
      throw Failure("フォルダー" + quotedName(prefix_) + " を作成できません（" + systemReason(error.value()) + "）");
    }
    fd = Descriptor(::open(prefixPath_.c_str(), kFolderFlags));
  }
  if (!fd.valid()) return -1;
  opened_ = stampOfDescriptor(fd.get());
  fd_ = std::move(fd);
  return fd_.get();
}

void Folder::refresh() {
  if (!fd_.valid()) return;
  struct stat info {};
  if (::stat(prefixPath_.c_str(), &info) == 0 && info.st_dev == opened_.device && info.st_ino == opened_.inode) return;
  fd_.reset();
}

std::string Folder::rest(std::u16string_view name) const {
  if (!name.starts_with(prefix_)) throw Failure(outside_(name));
  std::string rest = fileSystemName(name.substr(prefix_.size()));
  // "out/" names the folder itself; an empty name names nothing, as the system has it.
  return rest.empty() && !prefix_.empty() ? "." : rest;
}

Descriptor Folder::openRest(int base, const std::string& rest, int flags, mode_t mode) const {
  if (!confined_) return Descriptor(::openat(base, rest.c_str(), flags | O_CLOEXEC, mode));
  return openBeneath(base, rest, flags, mode);
}

Descriptor Folder::open(std::u16string_view name, int flags, mode_t mode) {
  std::string path = rest(name);
  int base = descriptor(false);
  if (base == -1) return {};
  Descriptor fd = openRest(base, path, flags, mode);
  if (!fd.valid() && errno == EXDEV && confined_) throw Failure(outside_(name));
  // A FIFO opened for writing waits for a reader until a stop signal interrupts it.
  if (!fd.valid()) stopwait::throwIfInterrupted(errno);
  return fd;
}

std::optional<FileStamp> Folder::stamp(std::u16string_view name) {
  Descriptor fd = open(name, O_PATH);
  if (!fd.valid()) return std::nullopt;
  return stampOfDescriptor(fd.get());
}

Descriptor Folder::makeParent(std::u16string_view name, std::string& last) {
  std::string path = rest(name);
  std::size_t slash = path.rfind('/');
  last = slash == std::string::npos ? path : path.substr(slash + 1);
  // "/x" is in "/".
  std::string folders = slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
  auto cannotCreate = [&](int error) {
    return Failure(quotedName(name) + " を作成できません（" + systemReason(error) + "）");
  };
  // A name the file system cannot hold fails before any folder on its way is made for it.
  if (tooLong(prefixPath_) || tooLong(path)) throw cannotCreate(ENAMETOOLONG);
  int base = descriptor(true);
  if (base == -1) throw cannotCreate(errno);
  if (folders.empty()) return Descriptor::borrowed(base);
  Descriptor fd = openRest(base, folders, kFolderFlags, 0);
  if (fd.valid()) return fd;
  int error = errno;
  if (error == EXDEV && confined_) throw Failure(outside_(name));
  if (error != ENOENT) throw cannotCreate(error);
  return makeFolders(base, folders, name);
}

// Only asked for when the folder could not be opened, so a run over existing folders pays nothing.
Descriptor Folder::makeFolders(int base, const std::string& folders, std::u16string_view name) {
  auto fail = [&](int error) { throw Failure(cannotMake(name, error)); };
  if (!confined_) {
    std::error_code error;
    std::filesystem::create_directories(folders, error);
    if (error) fail(error.value());
    Descriptor fd(::open(folders.c_str(), kFolderFlags));
    if (!fd.valid()) fail(errno);
    return fd;
  }
  // One part at a time, each made in the folder that the parts before it reach inside the folder,
  // and reached the same way once made, so that a link that leads out is refused, not followed.
  Descriptor here = Descriptor::borrowed(base);
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = folders.find('/', start);
    std::string reached = folders.substr(0, slash);
    std::string part = folders.substr(start, slash == std::string::npos ? slash : slash - start);
    Descriptor fd = openRest(base, reached, kFolderFlags, 0);
    if (!fd.valid() && errno == ENOENT && !part.empty() && part != "." && part != "..") {
      if (::mkdirat(here.get(), part.c_str(), 0777) != 0 && errno != EEXIST) fail(errno);
      fd = openRest(base, reached, kFolderFlags, 0);
    }
    if (!fd.valid()) {
      int error = errno;
      if (error == EXDEV) throw Failure(outside_(name));
      fail(error);
    }
    here = std::move(fd);
    if (slash == std::string::npos) return here;
    start = slash + 1;
  }
}

}  // namespace folimar
