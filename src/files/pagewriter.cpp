#include "files/pagewriter.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "files/filebuffer.h"
#include "files/folder.h"
#include "files/lateclose.h"
#include "files/pagetemporary.h"
#include "text/failure.h"
#include "text/shown.h"

namespace folimar {
namespace {

// The page's name, once written, replaces a file only if no other run holds it as its log: a
// conversion in another working folder keeps an exclusive lock on its log while it writes it.
// The shared lock this takes goes with the descriptor.
bool lockedByAnotherRun(int fd) { return ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK; }

bool lockedByAnotherRun(int folder, const std::string& entry) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  Descriptor fd(::openat(folder, entry.c_str(), O_RDONLY | kFlags));
  // A file its owner may write but not read: opened for writing, which empties nothing.
  if (!fd.valid() && errno == EACCES) fd = Descriptor(::openat(folder, entry.c_str(), O_WRONLY | kFlags));
  return fd.valid() && lockedByAnotherRun(fd.get());
}

Failure logOfAnotherRun(std::u16string_view name) {
  return Failure(quotedName(name) + " は別の変換が書き込み中の変換ログです（ページで置き換えませんでした）");
}

// A new file cannot be made in the folder, though a file in it may be written.
bool folderRefusesNewFiles(int error) { return error == EACCES || error == EPERM; }

// Set once a page was not the run's own to open without touching its access time: the run's pages
// are mostly all its own or all another's, and the others are then opened the usual way at once.
std::atomic<bool> accessTimeRefused{false};

}  // namespace

PageWriter::PageWriter(Folder& folder, std::u16string_view name, const std::function<void(const FileStamp&)>& check,
                       Listed listed)
    : folder_in_(folder), check_(check), name_(name) {
  if (name.empty()) throw Failure("ファイル名が空のため、ファイルを作成できません");
  folder_ = folder.makeParent(name, last_);
  // "x/", "x/." and "x/.." end in no entry that could be replaced.
  bool entry = !last_.empty() && last_ != "." && last_ != "..";
  // Most pages of a first run are new: they cost no look at the name, and commit() puts them in
  // place only where the name is still free.
  if (entry && listed == Listed::Free) {
    absent_ = true;
    if (!openUnnamed() && !openTemporary()) fail(errno);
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
  Descriptor fd = folder.open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (!fd.valid()) fail(errno);
  writer_.emplace(name, std::move(fd));
}

bool PageWriter::openExisting(bool listedFile) {
  if (!listedFile) {
    struct stat info {};
    if (::fstatat(folder_.get(), last_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
      return false;
  }
  // O_NOFOLLOW: a link put at the name since is written through as a link; O_NONBLOCK: a pipe put
  // there does not wait for a writer. Both are seen by fstat and left to the ways below.
  constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // Comparing is no reading of the page: an unchanged page keeps its access time too, and its
  // inode is not written for it. Only the file's owner may ask that.
  Descriptor fd;
  if (!accessTimeRefused.load(std::memory_order_relaxed)) {
    fd = Descriptor(::openat(folder_.get(), last_.c_str(), kFlags | O_NOATIME));
    if (!fd.valid() && errno == EPERM) accessTimeRefused.store(true, std::memory_order_relaxed);
  }
  if (accessTimeRefused.load(std::memory_order_relaxed))
    fd = Descriptor(::openat(folder_.get(), last_.c_str(), kFlags));
  // A page its owner may not read cannot be compared: it is replaced, as any page was.
  if (!fd.valid()) return false;
  // A file the listing showed regular is looked at only if its bytes differ (commit()): an
  // unchanged page of a rerun costs an open, a read and a close, no more.
  if (listedFile) {
    existing_ = std::move(fd);
    return true;
  }
  struct stat old {};
  if (::fstat(fd.get(), &old) != 0 || !S_ISREG(old.st_mode)) return false;
  if (check_) check_(stampFrom(old));
  old_ = old;
  existing_ = std::move(fd);
  return true;
}

bool PageWriter::lookAtDiffering() {
  if (old_) return true;
  struct stat old {};
  if (::fstat(existing_.get(), &old) != 0) fail(errno);
  if (S_ISDIR(old.st_mode)) fail(EISDIR);
  if (!S_ISREG(old.st_mode)) return false;
  if (check_) check_(stampFrom(old));
  old_ = old;
  return true;
}

void PageWriter::writeIntoNewcomer() {
  existing_.reset();
  if (check_) {
    if (std::optional<FileStamp> reached = folder_in_.stamp(name_)) check_(*reached);
  }
  Descriptor fd = folder_in_.open(name_, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (!fd.valid()) fail(errno);
  writer_.emplace(name_, std::move(fd));
  writer_->bytes(page_);
}

void PageWriter::replaceExisting() {
  // A page its owner made read-only stays as it is, as it did when pages were written in place.
  if (::geteuid() != 0 && ::faccessat(folder_.get(), last_.c_str(), W_OK, AT_EACCESS) != 0) fail(errno);
  // Asked only of a page that differs: one that stays as it is replaces nothing.
  bool locked = lockedByAnotherRun(existing_.get());
  replaced_ = std::move(existing_);
  if (locked) throw logOfAnotherRun(name_);
  writer_.reset();
  if (!openTemporary()) {
    int error = errno;
    // As for any page that replaces one: written into the file where the folder takes no new file.
    if (!folderRefusesNewFiles(error)) fail(error);
    writeInPlace();
  }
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
    if (lockedByAnotherRun(folder_.get(), last_)) throw logOfAnotherRun(name_);
  }
  return true;
}

bool PageWriter::openTemporary() {
  Descriptor fd = createPageTemporary(folder_.get(), temporary_);
  if (!fd.valid()) return false;
  writer_.emplace(name_, std::move(fd));
  return true;
}

void PageWriter::writeInPlace() {
  Descriptor fd(::openat(folder_.get(), last_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) fail(errno);
  writer_.emplace(name_, std::move(fd));
  if (::ftruncate(writer_->descriptor(), 0) != 0) fail(errno);
}

namespace {

// Set once linking an unnamed file failed for want of support: later pages go the named way at once.
std::atomic<bool> unnamedRefused{false};
// Set once the kernel refused to link a file by its descriptor alone, as kernels before 6.10 do for
// a run without CAP_DAC_READ_SEARCH: later pages are linked through /proc at once.
std::atomic<bool> emptyPathRefused{false};

// Gives the unnamed file open as file the name entry in folder; false with errno.
bool linkUnnamed(int file, int folder, const char* entry) {
  if (!emptyPathRefused.load(std::memory_order_relaxed)) {
    if (::linkat(file, "", folder, entry, AT_EMPTY_PATH) == 0) return true;
    if (errno != ENOENT && errno != EPERM) return false;
    emptyPathRefused.store(true, std::memory_order_relaxed);
  }
  // The link in /proc names the file itself, which any owner of the descriptor may link.
  std::string self = "/proc/self/fd/" + std::to_string(file);
  return ::linkat(AT_FDCWD, self.c_str(), folder, entry, AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

bool PageWriter::openUnnamed() {
  if (unnamedRefused.load(std::memory_order_relaxed)) return false;
  // Read back only if it must be copied to a name after all. Made with the mode of a new page at
  // once: without a name, no other user can open it, and it is linked to the page's name only
  // when whole. Only pages that replace nothing come this way.
  Descriptor fd(::openat(folder_.get(), ".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0666));
  if (!fd.valid()) return false;
  unnamed_ = true;
  writer_.emplace(name_, std::move(fd));
  return true;
}

void PageWriter::nameUnnamed() {
  writer_->flush();
  unnamed_ = false;
  Descriptor from(::dup(writer_->descriptor()));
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
void PageWriter::giveAttributes(int file) {
  mode_t mode = 0;
  if (!old_) {
    mode = newMode_ ? *newMode_ : newPageMode();
  } else {
    mode = old_->st_mode & 0777;
    struct stat made {};
    if (::fstat(file, &made) != 0) fail(errno);
    if (made.st_uid != old_->st_uid || made.st_gid != old_->st_gid) {
      [[maybe_unused]] int given = ::fchown(file, old_->st_uid, old_->st_gid);
      if (::fstat(file, &made) != 0) fail(errno);
    }
    // A group the page could not keep gets no more than anyone else did.
    if (made.st_gid != old_->st_gid) mode = (mode & ~mode_t{070}) | (mode & 070 & (mode & 07) << 3);
  }
  if (::fchmod(file, mode) != 0) fail(errno);
}

PageWriter::~PageWriter() {
  if (temporary_.empty()) return;
  writer_.reset();
  ::unlinkat(folder_.get(), temporary_.c_str(), 0);
}

void PageWriter::commit() {
  if (keptOrReplacing([&](const std::function<void(std::string_view)>& take) { take(page_); })) return;
  putWritten();
}

void PageWriter::commit(const Pieces& pieces) {
  // Nothing went to text(): the ways below write an empty page_, and the pieces after it.
  if (keptOrReplacing(pieces)) return;
  pieces([&](std::string_view bytes) { writer_->bytes(bytes); });
  putWritten();
}

bool PageWriter::keptOrReplacing(const Pieces& page) {
  if (!existing_.valid()) return false;
  writer_->close();
  if (existingHolds(page)) {
    existing_.reset();
    return true;
  }
  // What stands at the name changed since the listing: a device or a pipe takes the page as it
  // is written in place, as it would have had it been there at the listing.
  if (lookAtDiffering()) replaceExisting();
  else writeIntoNewcomer();
  return false;
}

bool PageWriter::existingHolds(const Pieces& pieces) const {
  std::size_t size = 0;
  pieces([&](std::string_view bytes) { size += bytes.size(); });
  if (old_ && (old_->st_size < 0 || static_cast<std::uint64_t>(old_->st_size) != size)) return false;
  char buffer[1 << 14];
  std::size_t held = 0, compared = 0, at = 0;
  bool same = true, ended = false;
  // Reads what follows in the file into buffer; false at its end or when it cannot be read. One
  // byte more than the page holds is asked for, so that a longer file shows without its size, and
  // a regular file reads short only at its end: an unchanged page costs one read.
  auto readOn = [&] {
    std::size_t asked = std::min(sizeof buffer, size - at + 1);
    for (;;) {
      ssize_t got = ::pread(existing_.get(), buffer, asked, static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      held = static_cast<std::size_t>(got);
      ended = held < asked;
      compared = 0;
      at += held;
      return true;
    }
  };
  pieces([&](std::string_view bytes) {
    while (same && !bytes.empty()) {
      if (compared == held && (ended || !readOn())) {
        same = false;
        break;
      }
      std::size_t count = std::min(bytes.size(), held - compared);
      same = std::memcmp(buffer + compared, bytes.data(), count) == 0;
      compared += count;
      bytes.remove_prefix(count);
    }
  });
  // A file that reads on past the page is longer, grown since it was looked at, or unreadable.
  if (!same || compared < held) return false;
  if (ended) return true;
  for (;;) {
    char past;
    ssize_t got = ::pread(existing_.get(), &past, 1, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    return got == 0;
  }
}

void PageWriter::putWritten() {
  if (unnamed_) {
    writer_->flush();
    if (linkUnnamed(writer_->descriptor(), folder_.get(), last_.c_str())) {
      unnamed_ = false;
      // Written through on a local file system (no other can make an unnamed file), where closing
      // reports nothing that writing did not.
      lateclose::later(writer_->finish());
      return;
    }
    int error = errno;
    // Without /proc, or on a file system that links no unnamed file.
    if (error == ENOENT || error == EPERM || error == EINVAL || error == EOPNOTSUPP)
      unnamedRefused.store(true, std::memory_order_relaxed);
    else if (error != EEXIST) fail(error);
    // Put in place as a named temporary file would be, the name taken meanwhile included.
    nameUnnamed();
  }
  if (temporary_.empty()) {
    writer_->close();
    return;
  }
  writer_->flush();
  giveAttributes(writer_->descriptor());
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
  if (replaced_.valid()) lateclose::later(std::move(replaced_));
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
  char buffer[kFileBufferSize];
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
      giveAttributes(fd.get());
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
  Descriptor fd = folder_in_.open(name_, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (!fd.valid()) fail(errno);
  writer_.emplace(name_, std::move(fd));
  copyFrom(from.get());
  writer_->close();
}

void PageWriter::fail(int error) const {
  throw Failure(quotedName(name_) + " を作成できません（" + systemReason(error) + "）");
}

}  // namespace folimar
