#include "text/textfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/codepage.h"
#include "text/failure.h"
#include "text/folder.h"
#include "text/number.h"
#include "text/stopbytes.h"
#include "text/stopwait.h"

namespace folimar {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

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
  if (fd < 0 || ::fstat(fd, &info) != 0) return {};
  return stampFrom(info);
}

std::string fileSystemName(std::u16string_view name) { return codepage::toUtf8(name); }

std::optional<FileStamp> stampOfName(std::u16string_view name) {
  FileStamp stamp;
  if (!stampOfPath(fileSystemName(name), stamp)) return std::nullopt;
  return stamp;
}

TextReader::TextReader(std::u16string_view name, Encoding encoding) : TextReader(Folder::working(), name, encoding) {}

// Not cleared: only bytes that read() put there are ever looked at.
TextReader::TextReader(Folder& folder, std::u16string_view name, Encoding encoding)
    : name_(name), encoding_(encoding), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)),
      data_(buffer_.get()) {
  if (name.empty()) throw Failure("ファイル名が空のため、ファイルを開けません");
  // Not blocked in open() by a FIFO without a writer: the wait comes with the first read, where a
  // stop can end it.
  fd_ = folder.open(name, O_RDONLY | O_NONBLOCK);
  if (fd_ < 0) {
    int error = errno;
    throw Failure(quotedName(name) + " を開けません（" + systemReason(error) + "）");
  }
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw Failure(quotedName(name) + " を開けません（" + systemReason(EISDIR) + "）");
  }
  mayWait_ = !S_ISREG(info.st_mode);
}

TextReader::TextReader(std::u16string_view name, int fd, Encoding encoding)
    : name_(name), encoding_(encoding), atStart_(false), fd_(fd),
      buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)), data_(buffer_.get()) {
  mayWait_ = !stampOfDescriptor(fd).regular;
}

TextReader::~TextReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextReader::fill() {
  if (fd_ < 0) return false;
  readBefore_ += end_;
  pos_ = 0;
  end_ = 0;
  if (!readMore()) return false;
  if (!atStart_) return true;
  atStart_ = false;
  takeByteOrderMark();
  // A file that holds only the mark holds no text.
  return pos_ < end_ || fill();
}

// Appends what one read gives to the buffer; false at the end of the file.
bool TextReader::readMore() {
  for (;;) {
    if (mayWait_) stopwait::untilReadable(fd_);
    ssize_t got = ::read(fd_, buffer_.get() + end_, kBufferSize - end_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      return true;
    }
    if (got == 0) return false;
    int error = errno;
    // EAGAIN: another reader of the same pipe took the bytes the wait saw.
    if (error != EINTR && error != EAGAIN) throw Failure(quotedName(name_) + " を読めません（" + systemReason(error) + "）");
  }
}

void TextReader::takeByteOrderMark() {
  // A pipe may hand over the mark in pieces.
  while (end_ < utf8::kByteOrderMark.size() && readMore()) {
  }
  if (std::string_view(data_, end_).starts_with(utf8::kByteOrderMark)) {
    byteOrderMark_ = true;
    if (encoding_ == Encoding::Utf8) pos_ = utf8::kByteOrderMark.size();
  }
}

bool TextReader::eof() { return peek() < 0; }

std::u16string TextReader::readLine() {
  std::u16string line;
  readLine(line);
  return line;
}

void TextReader::readLine(std::u16string& line) {
  if (eof()) throw Failure(quotedName(name_) + " の終わりを越えて行を読もうとしました");
  lineBytes_.clear();
  for (;;) {
    if (pos_ == end_ && !fill()) break;
    const char* start = data_ + pos_;
    const char* stop = lineEnd(start, end_ - pos_);
    if (stop == nullptr) {
      lineBytes_.append(start, end_ - pos_);
      pos_ = end_;
      continue;
    }
    std::size_t length = static_cast<std::size_t>(stop - start);
    lineBytes_.append(start, length);
    pos_ += length + 1;
    if (*stop == '\r' && peek() == '\n') skip();
    break;
  }
  line.clear();
  decodeAppend(encoding_, lineBytes_, line);
}

// The CR that ends a line, or in UTF-8 the CR or LF, whichever comes first; null when none does.
const char* TextReader::lineEnd(const char* start, std::size_t size) const {
  const void* cr = std::memchr(start, '\r', size);
  if (encoding_ != Encoding::Utf8) return static_cast<const char*>(cr);
  std::size_t before = cr == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(cr) - start);
  const void* lf = std::memchr(start, '\n', before);
  return static_cast<const char*>(lf != nullptr ? lf : cr);
}

void TextReader::takeUntil(const StopBytes& stops, std::string& out) {
  for (;;) {
    if (pos_ == end_ && !fill()) return;
    std::size_t i = pos_ + stops.find(data_ + pos_, end_ - pos_);
    out.append(data_ + pos_, i - pos_);
    pos_ = i;
    if (i < end_) return;
  }
}

FileStamp TextReader::stamp() const { return stampOfDescriptor(fd_); }

namespace {

// Opens without emptying and takes the lock; the file is emptied by TextWriter::empty once the
// run knows it may write it. created tells whether the file was made here.
int openLocked(const std::string& path, std::u16string_view name, bool& created) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  created = fd >= 0;
  if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    stopwait::throwIfInterrupted(error);
    throw Failure(quotedName(name) + " を作成できません（" + systemReason(error) + "）");
  }
  // A device or a pipe, such as /dev/null, is no log another run could lose: two runs may share it.
  struct stat info {};
  if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) return fd;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK)
    throw Busy(quotedName(name) + " には別の変換が書き込み中です（その変換が終わってから、もう一度実行してください）");
  throw Failure(quotedName(name) + " をロックできません（" + systemReason(error) + "）");
}

}  // namespace

TextWriter::TextWriter(std::u16string_view name, Open how) : name_(name) {
  if (name.empty()) throw Failure("ファイル名が空のため、ファイルを作成できません");
  if (how == Open::Locked) {
    fd_ = openLocked(fileSystemName(name), name, created_);
    buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
    return;
  }
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (how == Open::New ? O_EXCL : O_TRUNC);
  std::string path = fileSystemName(name);
  fd_ = ::open(path.c_str(), flags, 0666);
  if (fd_ < 0) {
    int error = errno;
    // A FIFO that nobody reads holds open() until a stop signal interrupts it.
    stopwait::throwIfInterrupted(error);
    throw Failure(quotedName(name) + " を作成できません（" + systemReason(error) + "）");
  }
  buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
}

TextWriter::TextWriter(std::u16string_view name, int fd)
    : name_(name), fd_(fd), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

TextWriter::TextWriter(std::u16string_view name, std::string& memory)
    : name_(name), memory_(&memory), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

TextWriter::~TextWriter() {
  if (fd_ < 0) return;
  try {
    flush();
  } catch (const Failure&) {
    // Already unwinding from the failure that matters; the file keeps what reached it.
  }
  ::close(fd_);
}

TextWriter& TextWriter::text(std::u16string_view item) {
  encoded_.clear();
  encodeAppend(encoding_, item, encoded_);
  return bytes(encoded_);
}

TextWriter& TextWriter::bytesPastBuffer(std::string_view item) {
  std::size_t room = kBufferSize - used_;
  std::memcpy(buffer_.get() + used_, item.data(), room);
  used_ = kBufferSize;
  flush();
  item.remove_prefix(room);
  // Whole buffers' worth go out as they are, the rest waits in the buffer.
  std::size_t whole = item.size() - item.size() % kBufferSize;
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
  if (fd_ < 0) throw Failure(quotedName(name_) + " は既に閉じられています");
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
    ssize_t put = ::write(fd_, data, size);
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

FileStamp TextWriter::stamp() const { return stampOfDescriptor(fd_); }

void TextWriter::empty() {
  flush();
  // A device or a pipe has nothing to empty, and refuses ftruncate.
  if (!stamp().regular) return;
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
    int error = errno;
    throw Failure(quotedName(name_) + " を空にできません（" + systemReason(error) + "）");
  }
}

void TextWriter::close(bool durable) {
  flush();
  if (memory_) return;
  int fd = fd_;
  fd_ = -1;
  if (durable && ::fsync(fd) != 0) {
    int error = errno;
    ::close(fd);
    throw Failure(quotedName(name_) + " をディスクに書き込めません（" + systemReason(error) + "）");
  }
  if (::close(fd) != 0) {
    int error = errno;
    throw Failure(quotedName(name_) + " を閉じられません（" + systemReason(error) + "）");
  }
}

}  // namespace folimar
