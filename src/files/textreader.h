// Sequential text files read in code page 932, where lines end at CR or CR LF (a lone LF belongs
// to the line), or in UTF-8, where a line also ends at a lone LF and a byte-order mark at the
// start is dropped; bytes as the database item reader takes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "files/descriptor.h"
#include "files/filestamp.h"
#include "text/encoding.h"

namespace folimar {

class Folder;
class StopBytes;

class TextReader {
public:
  // The file must exist and be a file; otherwise a Failure names it.
  explicit TextReader(std::u16string_view name, Encoding encoding = Encoding::Cp932);
  // Reads fd from where it stands and closes it: the bytes a reader of this encoding took from the
  // file called name, such as a pipe's kept to be read a second time, its byte-order mark dealt with.
  TextReader(std::u16string_view name, Descriptor fd, Encoding encoding);
  // The same for a name opened in folder.
  TextReader(Folder& folder, std::u16string_view name, Encoding encoding = Encoding::Cp932);
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // True when no byte is left to read.
  bool eof();
  // Reads one line without its line end; reading at the end of the file is a Failure.
  std::u16string readLine();
  void readLine(std::u16string& line);

  // Byte access for the database item reader. peek gives -1 at the end of the file.
  int peek() {
    if (pos_ == end_ && !fill()) return -1;
    return static_cast<unsigned char>(data_[pos_]);
  }
  void skip() { ++pos_; }
  // Gives every byte not read yet to take, as string_views, in pieces as they were read.
  template <typename Take>
  void takeRest(Take take) {
    while (pos_ < end_ || fill()) {
      take(std::string_view(data_ + pos_, end_ - pos_));
      pos_ = end_;
    }
  }
  // Appends the bytes before the first stop byte, and leaves that byte unread.
  void takeUntil(const StopBytes& stops, std::string& out);

  const std::u16string& name() const { return name_; }
  FileStamp stamp() const;
  Encoding encoding() const { return encoding_; }
  // The bytes taken from the file so far, byte-order mark included, as a share of its size.
  std::uint64_t bytesRead() const { return readBefore_ + pos_; }
  // Whether the file starts with a UTF-8 byte-order mark: dropped in UTF-8, where it is no part
  // of the text, and left to be read in code page 932, where the caller decides.
  bool startsWithByteOrderMark() {
    peek();
    return byteOrderMark_;
  }

private:
  bool fill();
  bool readMore();
  void takeByteOrderMark();
  const char* lineEnd(const char* start, std::size_t size) const;

  std::u16string name_;
  Encoding encoding_;
  bool atStart_ = true;
  bool byteOrderMark_ = false;
  Descriptor fd_;
  // A pipe, a FIFO or a terminal, whose reads wait for a writer: a stop ends them (stopwait.h).
  bool mayWait_ = false;
  std::unique_ptr<char[]> buffer_;
  const char* data_ = nullptr;
  // The bytes of the buffers before the one in data_.
  std::uint64_t readBefore_ = 0;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::string lineBytes_;
};

}  // namespace folimar
