#include "files/textreader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "files/filebuffer.h"
#include "files/folder.h"
#include "files/stopwait.h"
#include "text/failure.h"
#include "text/shown.h"
#include "text/stopbytes.h"

namespace folimar {

TextReader::TextReader(std::u16string_view name, Encoding encoding) : TextReader(Folder::working(), name, encoding) {}

// Not cleared: only bytes that read() put there are ever looked at.
TextReader::TextReader(Folder& folder, std::u16string_view name, Encoding encoding)
    : name_(name), encoding_(encoding), buffer_(std::make_unique_for_overwrite<char[]>(kFileBufferSize)),
      data_(buffer_.get()) {
  if (name.empty()) throw Failure("ファイル名が空のため、ファイルを開けません");
  // Not blocked in open() by a FIFO without a writer: the wait comes with the first read, where a
  // stop can end it.
  fd_ = folder.open(name, O_RDONLY | O_NONBLOCK);
  if (!fd_.valid()) {
    int error = errno;
    throw Failure(quotedName(name) + " を開けません（" + systemReason(error) + "）");
  }
  struct stat info {};
  if (::fstat(fd_.get(), &info) == 0 && S_ISDIR(info.st_mode))
    throw Failure(quotedName(name) + " を開けません（" + systemReason(EISDIR) + "）");
  mayWait_ = !S_ISREG(info.st_mode);
}

TextReader::TextReader(std::u16string_view name, Descriptor fd, Encoding encoding)
    : name_(name), encoding_(encoding), atStart_(false), fd_(std::move(fd)),
      buffer_(std::make_unique_for_overwrite<char[]>(kFileBufferSize)), data_(buffer_.get()) {
  mayWait_ = !stampOfDescriptor(fd_.get()).regular;
}

bool TextReader::fill() {
  if (!fd_.valid()) return false;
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
    if (mayWait_) stopwait::untilReadable(fd_.get());
    ssize_t got = ::read(fd_.get(), buffer_.get() + end_, kFileBufferSize - end_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      return true;
    }
    if (got == 0) return false;
    int error = errno;
    // EAGAIN: another reader of the same pipe took the bytes the wait saw.
    if (error != EINTR && error != EAGAIN)
      throw Failure(quotedName(name_) + " を読めません（" + systemReason(error) + "）");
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

FileStamp TextReader::stamp() const { return stampOfDescriptor(fd_.get()); }

}  // namespace folimar
