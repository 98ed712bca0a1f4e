/*
 * Turns what stat or fstat report into a FileStamp. stampOfName converts the name to UTF-8 and
 * stats it with links followed, giving no stamp when that fails. stampOfDescriptor gives a default
 * stamp, with size -1, when it cannot ask.
 */
#include "files/filestamp.h"

#include "text/codepage.h"

namespace folimar {

FileStamp stampFrom(const struct stat& info) {
  FileStamp stamp;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = info.st_size;
  stamp.regular = S_ISREG(info.st_mode);
  stamp.directory = S_ISDIR(info.st_mode);
  return stamp;
}

namespace {

// False when the file cannot be asked for (missing, no permission).
bool stampOfPath(const std::string& path, FileStamp& stamp) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  stamp = stampFrom(info);
  return true;
}

}  // namespace

FileStamp stampOfDescriptor(int fd) {
  struct stat info {};
  // A negative fd is refused before fstat is called, so the -1 of a failed open yields the default
  // stamp.
  if (fd < 0 || ::fstat(fd, &info) != 0) return {};
  return stampFrom(info);
}

std::string fileSystemName(std::u16string_view name) { return codepage::toUtf8(name); }

std::optional<FileStamp> stampOfName(std::u16string_view name) {
  FileStamp stamp;
  if (!stampOfPath(fileSystemName(name), stamp)) return std::nullopt;
  return stamp;
}

}  // namespace folimar
