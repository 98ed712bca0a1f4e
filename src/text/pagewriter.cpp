#include "text/pagewriter.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "text/failure.h"
#include "text/folder.h"

namespace folimar {
namespace {

// A name for a temporary file that no other run is likely to pick at the same moment; creating it
// exclusively settles the rest. It begins with "." so that folder listings pass it over.
std::string temporaryName() {
  static std::atomic<std::uint64_t> next{
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(::getpid()) << 40)};
  // splitmix64, so that consecutive names share no visible pattern.
  std::uint64_t value = next.fetch_add(0x9E3779B97F4A7C15ULL) + 0x9E3779B97F4A7C15ULL;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
  value ^= value >> 31;
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = ".folimar-";
  for (int i = 0; i < 10; ++i, value /= 36) name += kDigits[value % 36];
  return name;
}

}  // namespace

PageWriter::PageWriter(Folder& folder, std::u16string_view name,
                       const std::function<void(const FileStamp&)>& check, Listed listed)
    : folder_in_(folder), check_(check), name_(name) {
  if (name.empty()) throw Failure("ファイル名が空のため、ファイルを作成できません");
  folder_ = folder.makeParent(name, last_);
  // "x/", "x/." and "x/.." end in no entry that could be replaced.
  bool entry = !last_.empty() && last_ != "." && last_ != "..";
  // Most pages of a first run are new: they cost no look at the name, and commit() puts them in
  // place only where the name is still free.
  if (entry && listed == Listed::Free) {
    absent_ = true;
    if (!openUnnamed()) openTemporary(nullptr);
    return;
  }
  // Most pages of a rerun are there already, as they were: the page is made in memory and the
  // file is replaced only if its bytes differ.
  if (entry && openExisting(listed == Listed::File)) {
    writer_.emplace(name_, page_);
    return;
  }
  struct stat old {};
  bool found = false;
  if (entry && replaceable(old, found)) {
    openTemporary(found ? &old : nullptr);
    return;
  }

  // Written in place: what a device, a pipe or a socket takes cannot be put there by a rename, and
  // a link stays a link to the file it names.
  if (check) {
    if (std::optional<FileStamp> reached = folder.stamp(name)) check(*reached);
  }
  int fd = folder.open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) fail(errno);
  writer_.emplace(name, fd);
}

bool PageWriter::openExisting(bool listedFile) {
  if (!listedFile) {
    struct stat info {};
    if (::fstatat(folder_.get(), last_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
      return false;
  }
  // O_NOFOLLOW: a link put at the name since is written through as a link; O_NONBLOCK: a pipe put
  // there does not wait for a writer. Both are seen by fstat and left to the ways below.
  Descriptor fd(::openat(folder_.get(), last_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  // A page its owner may not read cannot be compared: it is replaced, as any page was.
  if (!fd.valid()) return false;
  if (::fstat(fd.get(), &existingStat_) != 0 || !S_ISREG(existingStat_.st_mode)) return false;
  if (check_) check_(stampFrom(existingStat_));
  existing_ = std::move(fd);
  return true;
}

bool PageWriter::existingHoldsPage() const {
  if (existingStat_.st_size < 0 || static_cast<std::uint64_t>(existingStat_.st_size) != page_.size()) return false;
  char buffer[1 << 14];
  for (std::size_t at = 0; at < page_.size();) {
    ssize_t got = ::pread(existing_.get(), buffer, std::min(sizeof buffer, page_.size() - at), static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    // A file that cannot be read, or that shrank, is replaced.
    if (got <= 0) return false;
    if (std::memcmp(buffer, page_.data() + at, static_cast<std::size_t>(got)) != 0) return false;
    at += static_cast<std::size_t>(got);
  }
  return true;
}

void PageWriter::replaceExisting() {
  existing_.reset();
  // A page its owner made read-only stays as it is, as it did when pages were written in place.
  if (::geteuid() != 0 && ::faccessat(folder_.get(), last_.c_str(), W_OK, AT_EACCESS) != 0) fail(errno);
  writer_.reset();
  openTemporary(&existingStat_);
  writer_->bytes(page_);
}

bool PageWriter::replaceable(struct stat& old, bool& found) {
  found = ::fstatat(folder_.get(), last_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!found && errno != ENOENT) fail(errno);
  if (found && S_ISDIR(old.st_mode)) fail(EISDIR);
  if (found && !S_ISREG(old.st_mode)) return false;
  if (found) {
    if (check_) check_(stampFrom(old));
    // A page its owner made read-only stays as it is, as it did when pages were written in place.
    if (::geteuid() != 0 && ::faccessat(folder_.get(), last_.c_str(), W_OK, AT_EACCESS) != 0) fail(errno);
  }
  return true;
}

void PageWriter::openTemporary(const struct stat* old) {
  int fd = -1;
  for (int tries = 1; fd < 0; ++tries) {
    std::string temporary = temporaryName();
    fd = ::openat(folder_.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) temporary_ = std::move(temporary);
    else if (errno != EEXIST || tries == 100) fail(errno);
  }
  writer_.emplace(name_, fd);
  if (old != nullptr) keepAttributes(fd, *old);
}

namespace {

// Set once linking an unnamed file failed for want of support: later pages go the named way at once.
std::atomic<bool> unnamedRefused{false};

}  // namespace

bool PageWriter::openUnnamed() {
  if (unnamedRefused.load(std::memory_order_relaxed)) return false;
  // Read back only if it must be copied to a name after all.
  int fd = ::openat(folder_.get(), ".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  unnamed_ = fd;
  writer_.emplace(name_, fd);
  return true;
}

void PageWriter::nameUnnamed() {
  writer_->flush();
  Descriptor from(::dup(std::exchange(unnamed_, -1)));
  if (!from.valid()) fail(errno);
  writer_.reset();
  openTemporary(nullptr);
  char buffer[1 << 16];
  for (off_t at = 0;;) {
    ssize_t got = ::pread(from.get(), buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(errno);
    if (got == 0) break;
    writer_->bytes(std::string_view(buffer, static_cast<std::size_t>(got)));
    at += got;
  }
}

// What writing in place kept: the old page's permission bits and, where the system lets the run
// give a file away, its owner; where it does not, the page becomes the run's like any new one.
void PageWriter::keepAttributes(int fd, const struct stat& old) {
  if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
    [[maybe_unused]] int given = ::fchown(fd, old.st_uid, old.st_gid);
  }
  ::fchmod(fd, old.st_mode & 0777);
}

PageWriter::~PageWriter() {
  if (temporary_.empty()) return;
  writer_.reset();
  ::unlinkat(folder_.get(), temporary_.c_str(), 0);
}

void PageWriter::commit() {
  if (existing_.valid()) {
    writer_->close();
    if (existingHoldsPage()) {
      existing_.reset();
      return;
    }
    replaceExisting();
  }
  if (unnamed_ >= 0) {
    writer_->flush();
    if (::linkat(unnamed_, "", folder_.get(), last_.c_str(), AT_EMPTY_PATH) == 0) {
      unnamed_ = -1;
      writer_->close();
      return;
    }
    int error = errno;
    // Linking a file by its descriptor alone needs a recent kernel or a privilege the run may lack.
    if (error == ENOENT || error == EPERM || error == EINVAL || error == EOPNOTSUPP)
      unnamedRefused.store(true, std::memory_order_relaxed);
    else if (error != EEXIST)
      fail(error);
    // Put in place as a named temporary file would be, the name taken meanwhile included.
    nameUnnamed();
  }
  if (temporary_.empty()) {
    writer_->close();
    return;
  }
  if (absent_) {
    writer_->close();
    if (::renameat2(folder_.get(), temporary_.c_str(), folder_.get(), last_.c_str(), RENAME_NOREPLACE) == 0) {
      temporary_.clear();
      return;
    }
    // EEXIST: the name is taken since the listing (this run wrote it already, say); EINVAL: the
    // file system cannot promise to leave it alone.
    if (errno != EEXIST && errno != EINVAL) fail(errno);
    commitOverNewcomer();
    return;
  }
  writer_->close();
  if (::renameat(folder_.get(), temporary_.c_str(), folder_.get(), last_.c_str()) != 0) fail(errno);
  temporary_.clear();
}

void PageWriter::commitOverNewcomer() {
  struct stat old {};
  bool found = false;
  if (replaceable(old, found)) {
    if (found) {
      Descriptor fd(::openat(folder_.get(), temporary_.c_str(), O_RDONLY | O_CLOEXEC));
      if (fd.valid()) keepAttributes(fd.get(), old);
    }
    if (::renameat(folder_.get(), temporary_.c_str(), folder_.get(), last_.c_str()) != 0) fail(errno);
    temporary_.clear();
    return;
  }
  // A device, a pipe or a link now stands at the name: it takes the page as it is written in place.
  if (check_) {
    if (std::optional<FileStamp> reached = folder_in_.stamp(name_)) check_(*reached);
  }
  Descriptor from(::openat(folder_.get(), temporary_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!from.valid()) fail(errno);
  int fd = folder_in_.open(name_, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) fail(errno);
  TextWriter to(name_, fd);
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = ::read(from.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(errno);
    if (got == 0) break;
    to.bytes(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  to.close();
}

void PageWriter::fail(int error) const {
  throw Failure(quotedName(name_) + " を作成できません（" + systemReason(error) + "）");
}

}  // namespace folimar
