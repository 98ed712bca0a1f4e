#include "files/textwriter.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "files/stopwait.h"
#include "text/failure.h"
#include "text/number.h"
#include "text/shown.h"

namespace folimar {

namespace {

// Opens without emptying and takes the lock; the file is emptied by TextWriter::empty once the
// run knows it may write it. created tells whether the file was made here.
Descriptor openLocked(const std::string& path, std::u16string_view name, bool& created) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  created = fd.valid();
  if (!fd.valid() && errno == EEXIST) fd = Descriptor(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
  if (!fd.valid()) {
    int error = errno;
    stopwait::throwIfInterrupted(error);
    throw Failure(quotedName(name) + " を作成できません（" + systemReason(error) + "）");
  }
  // A device or a pipe, such as /dev/null, is no log another run could lose: two runs may share it.
  struct stat info {};
  if (::fstat(fd.get(), &info) == 0 && !S_ISREG(info.st_mode)) return fd;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return fd;
  int error = errno;
  if (error == EWOULDBLOCK)
    throw Busy(quotedName(name) + " には別の変換が書き込み中です（その変換が終わってから、もう一度実行してください）");
  throw Failure(quotedName(name) + " をロックできません（" + systemReason(error) + "）");
}

}  // namespace

TextWriter::TextWriter(std::u16string_view name, Open how) : name_(name) {
  if (name.empty()) throw Failure("ファイル名が空のため、ファイルを作成できません");
  if (how == Open::Locked) {
    fd_ = openLocked(fileSystemName(name), name, created_);
    buffer_ = std::make_unique_for_overwrite<char[]>(kFileBufferSize);
    return;
  }
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (how == Open::New ? O_EXCL : O_TRUNC);
  std::string path = fileSystemName(name);
  fd_ = Descriptor(::open(path.c_str(), flags, 0666));
  if (!fd_.valid()) {
    int error = errno;
    // A FIFO that nobody reads holds open() until a stop signal interrupts it.
    stopwait::throwIfInterrupted(error);
    throw Failure(quotedName(name) + " を作成できません（" + systemReason(error) + "）");
  }
  buffer_ = std::make_unique_for_overwrite<char[]>(kFileBufferSize);
}

TextWriter::TextWriter(std::u16string_view name, Descriptor fd)
    : name_(name), fd_(std::move(fd)), buffer_(std::make_unique_for_overwrite<char[]>(kFileBufferSize)) {}

TextWriter::TextWriter(std::u16string_view name, std::string& memory)
    : name_(name), memory_(&memory), buffer_(std::make_unique_for_overwrite<char[]>(kFileBufferSize)) {}

TextWriter::~TextWriter() {
  if (!fd_.valid()) return;
  try {
    flush();
  } catch (const Failure&) {
    // Already unwinding from the failure that matters; the file keeps what reached it.
  }
  cutAfterText();
}

TextWriter& TextWriter::text(std::u16string_view item) {
  encoded_.clear();
  encodeAppend(encoding_, item, encoded_);
  return bytes(encoded_);
}

TextWriter& TextWriter::bytesPastBuffer(std::string_view item) {
  std::size_t room = kFileBufferSize - used_;
  std::memcpy(buffer_.get() + used_, item.data(), room);
  used_ = kFileBufferSize;
  flush();
  item.remove_prefix(room);
  // Whole buffers' worth go out as they are, the rest waits in the buffer.
  std::size_t whole = item.size() - item.size() % kFileBufferSize;
  writeOut(item.data(), whole);
  item.remove_prefix(whole);
  std::memcpy(buffer_.get(), item.data(), item.size());
  used_ = item.size();
  return *this;
}

TextWriter& TextWriter::number(std::optional<double> item) {
  if (!item) return *this;
  return text(numtext(*item)).text(u" ");
}

void TextWriter::flush() {
  if (memory_) {
    memory_->append(buffer_.get(), used_);
    used_ = 0;
    return;
  }
  if (!fd_.valid()) throw Failure(quotedName(name_) + " は既に閉じられています");
  // What failed to go out is dropped, so the destructor does not write it a second time.
  std::size_t used = used_;
  used_ = 0;
  writeOut(buffer_.get(), used);
}

void TextWriter::writeOut(const char* data, std::size_t size) {
  if (memory_) {
    memory_->append(data, size);
    return;
  }
  while (size > 0) {
    ssize_t put = ::write(fd_.get(), data, size);
    if (put < 0) {
      int error = errno;
      // A pipe that takes nothing, and a stop while it waits: the bytes not written are lost anyway.
      stopwait::throwIfInterrupted(error);
      if (error == EINTR) continue;
      throw Failure(quotedName(name_) + " に書き込めません（" + systemReason(error) + "）");
    }
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

FileStamp TextWriter::stamp() const { return stampOfDescriptor(fd_.get()); }

void TextWriter::empty() {
  flush();
  struct stat info {};
  // A device or a pipe has nothing to empty, and refuses ftruncate.
  if (::fstat(fd_.get(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  // Freeing the old text's blocks can wait for the disk (a file system that discards what it frees
  // at once), and a rerun's log mostly takes as many again: they are kept, reading as zeros, and
  // written over; close() cuts what the new text did not reach. A run killed on the way leaves
  // zeros after its text, never the last run's lines.
  if (info.st_size > 0 && ::fallocate(fd_.get(), FALLOC_FL_ZERO_RANGE | FALLOC_FL_KEEP_SIZE, 0, info.st_size) == 0 &&
      ::lseek(fd_.get(), 0, SEEK_SET) == 0) {
    cutAtClose_ = true;
    return;
  }
  if (::ftruncate(fd_.get(), 0) != 0 || ::lseek(fd_.get(), 0, SEEK_SET) != 0) {
    int error = errno;
    throw Failure(quotedName(name_) + " を空にできません（" + systemReason(error) + "）");
  }
}

int TextWriter::cutAfterText() {
  if (!std::exchange(cutAtClose_, false)) return 0;
  off_t end = ::lseek(fd_.get(), 0, SEEK_CUR);
  if (end < 0 || ::ftruncate(fd_.get(), end) != 0) return errno;
  return 0;
}

void TextWriter::close(bool durable) {
  flush();
  if (memory_) return;
  if (int error = cutAfterText(); error != 0)
    throw Failure(quotedName(name_) + " を空にできません（" + systemReason(error) + "）");
  Descriptor fd = std::move(fd_);
  if (durable && ::fsync(fd.get()) != 0) {
    int error = errno;
    throw Failure(quotedName(name_) + " をディスクに書き込めません（" + systemReason(error) + "）");
  }
  if (int error = fd.close(); error != 0)
    throw Failure(quotedName(name_) + " を閉じられません（" + systemReason(error) + "）");
}

Descriptor TextWriter::finish() {
  flush();
  return std::move(fd_);
}

}  // namespace folimar
