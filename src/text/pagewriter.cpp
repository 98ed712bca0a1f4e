#include "text/pagewriter.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>
#include <utility>

#include "text/failure.h"
#include "text/folder.h"
#include "text/pagetemporary.h"

namespace folimar {
namespace {

// The page's name, once written, replaces a file only if no other run holds it as its log: a
// conversion in another working folder keeps an exclusive lock on its log while it writes it.
bool lockedByAnotherRun(int folder, const std::string& entry) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  Descriptor fd(::openat(folder, entry.c_str(), O_RDONLY | kFlags));
  // A file its owner may write but not read: opened for writing, which empties nothing.
  if (!fd.valid() && errno == EACCES) fd = Descriptor(::openat(folder, entry.c_str(), O_WRONLY | kFlags));
  if (!fd.valid()) return false;
  return ::flock(fd.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

// A new file cannot be made in the folder, though a file in it may be written.
bool folderRefusesNewFiles(int error) { return error == EACCES || error == EPERM; }

}  // namespace

PageWriter::PageWriter(Folder& folder, std::u16string_view name,
                       const std::function<void(const FileStamp&)>& check, bool absent)
    : folder_in_(folder), check_(check), name_(name) {
  if (name.empty()) throw Failure("ファイル名が空のため、ファイルを作成できません");
  folder_ = folder.makeParent(name, last_);
  // "x/", "x/." and "x/.." end in no entry that could be replaced.
  bool entry = !last_.empty() && last_ != "." && last_ != "..";
  // Most pages of a first run are new: they cost no look at the name, and commit() puts them in
  // place only where the name is still free.
  if (entry && absent) {
    absent_ = true;
    if (!openUnnamed() && !openTemporary()) fail(errno);
    return;
  }
  struct stat old {};
  bool found = false;
  if (entry && replaceable(old, found)) {
    if (found) old_ = old;
    if (openTemporary()) return;
    int error = errno;
    // A folder that takes no new file, such as a web root whose pages the group may write: the
    // page is written into the file there, as it was before pages were replaced whole.
    if (!found || !folderRefusesNewFiles(error)) fail(error);
    writeInPlace();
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

bool PageWriter::replaceable(struct stat& old, bool& found) {
  found = ::fstatat(folder_.get(), last_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!found && errno != ENOENT) fail(errno);
  if (found && S_ISDIR(old.st_mode)) fail(EISDIR);
  if (found && !S_ISREG(old.st_mode)) return false;
  if (found) {
    if (check_) check_(stampFrom(old));
    // A page its owner made read-only stays as it is, as it did when pages were written in place.
    if (::geteuid() != 0 && ::faccessat(folder_.get(), last_.c_str(), W_OK, AT_EACCESS) != 0) fail(errno);
    if (lockedByAnotherRun(folder_.get(), last_))
      throw Failure(quotedName(name_) + " は別の変換が書き込み中の変換ログです（ページで置き換えませんでした）");
  }
  return true;
}

bool PageWriter::openTemporary() {
  int fd = createPageTemporary(folder_.get(), temporary_);
  if (fd < 0) return false;
  temporaryFd_ = fd;
  writer_.emplace(name_, fd);
  return true;
}

void PageWriter::writeInPlace() {
  int fd = ::openat(folder_.get(), last_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) fail(errno);
  writer_.emplace(name_, fd);
  if (::ftruncate(fd, 0) != 0) fail(errno);
}

namespace {

// Set once linking an unnamed file failed for want of support: later pages go the named way at once.
std::atomic<bool> unnamedRefused{false};

}  // namespace

bool PageWriter::openUnnamed() {
  if (unnamedRefused.load(std::memory_order_relaxed)) return false;
  // Read back only if it must be copied to a name after all. Made with the mode of a new page at
  // once: without a name, no other user can open it, and it is linked to the page's name only
  // when whole. Only pages that replace nothing come this way.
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
  if (!openTemporary()) fail(errno);
  // The kernel gave the unnamed file the mode a new page gets, default permissions and all.
  struct stat made {};
  if (::fstat(from.get(), &made) == 0) newMode_ = made.st_mode & 07777;
  copyFrom(from.get());
}

// What writing in place kept: the old page's permission bits and, where the system lets the run
// give a file away, its owner; where it does not, the page becomes the run's like any new one.
// Given once the page is written, to a file that no one but the run could read until then: the
// owner first, so that the wider permission never applies to the run's own group by mistake.
void PageWriter::giveAttributes() {
  mode_t mode = 0;
  if (!old_) {
    mode = newMode_ ? *newMode_ : newPageMode();
  } else {
    mode = old_->st_mode & 0777;
    struct stat made {};
    if (::fstat(temporaryFd_, &made) != 0) fail(errno);
    if (made.st_uid != old_->st_uid || made.st_gid != old_->st_gid) {
      [[maybe_unused]] int given = ::fchown(temporaryFd_, old_->st_uid, old_->st_gid);
      if (::fstat(temporaryFd_, &made) != 0) fail(errno);
    }
    // A group the page could not keep gets no more than anyone else did.
    if (made.st_gid != old_->st_gid) mode = (mode & ~mode_t{070}) | (mode & 070 & (mode & 07) << 3);
  }
  if (::fchmod(temporaryFd_, mode) != 0) fail(errno);
}

PageWriter::~PageWriter() {
  if (temporary_.empty()) return;
  writer_.reset();
  ::unlinkat(folder_.get(), temporary_.c_str(), 0);
}

void PageWriter::commit() {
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
  writer_->flush();
  giveAttributes();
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
  putInPlace();
}

void PageWriter::putInPlace() {
  if (::renameat(folder_.get(), temporary_.c_str(), folder_.get(), last_.c_str()) == 0) {
    temporary_.clear();
    return;
  }
  int error = errno;
  // A sticky folder keeps another user's page from being replaced, though the page may be written.
  if (!old_ || !folderRefusesNewFiles(error)) fail(error);
  Descriptor from(::openat(folder_.get(), temporary_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!from.valid()) fail(errno);
  writeInPlace();
  copyFrom(from.get());
  writer_->close();
}

void PageWriter::copyFrom(int from) {
  char buffer[1 << 16];
  for (off_t at = 0;;) {
    ssize_t got = ::pread(from, buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(errno);
    if (got == 0) break;
    writer_->bytes(std::string_view(buffer, static_cast<std::size_t>(got)));
    at += got;
  }
}

void PageWriter::commitOverNewcomer() {
  struct stat old {};
  bool found = false;
  if (replaceable(old, found)) {
    if (found) {
      old_ = old;
      Descriptor fd(::openat(folder_.get(), temporary_.c_str(), O_RDONLY | O_CLOEXEC));
      if (!fd.valid()) fail(errno);
      temporaryFd_ = fd.get();
      giveAttributes();
    }
    putInPlace();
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
  writer_.emplace(name_, fd);
  copyFrom(from.get());
  writer_->close();
}

void PageWriter::fail(int error) const {
  throw Failure(quotedName(name_) + " を作成できません（" + systemReason(error) + "）");
}

}  // namespace folimar
