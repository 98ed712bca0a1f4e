// Sequential text files in code page 932, where lines end at CR or CR LF (a lone LF belongs to
// the line) and written statements are print items ending with CR LF; or in UTF-8, where a line
// also ends at a lone LF, a byte-order mark at the start is dropped, and statements end with LF.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/encoding.h"

namespace folimar {

class StopBytes;

// A file name given as text, as the system calls take it: UTF-8, with the bytes a name held that
// were not UTF-8 given back as they were. Nothing is opened or looked up.
std::string fileSystemName(std::u16string_view name);

// What stat tells of a file: which file it is, its size, and whether it is a regular file.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = -1;
  bool regular = false;
  bool directory = false;

  bool sameFile(const FileStamp& other) const { return device == other.device && inode == other.inode; }
};

// The file that opening name would reach now, links followed; empty when there is none.
std::optional<FileStamp> stampOfName(std::u16string_view name);
// The file that fd is open on; a stamp of no file (size -1) when it cannot be asked.
FileStamp stampOfDescriptor(int fd);
// What a stat call told.
FileStamp stampFrom(const struct stat& info);

class Folder;

class TextReader {
public:
  // The file must exist and be a file; otherwise a Failure names it.
  explicit TextReader(std::u16string_view name, Encoding encoding = Encoding::Cp932);
  // Reads fd from where it stands and closes it: the bytes a reader of this encoding took from the
  // file called name, such as a pipe's kept to be read a second time, its byte-order mark dealt with.
  TextReader(std::u16string_view name, int fd, Encoding encoding);
  // The same for a name opened in folder.
  TextReader(Folder& folder, std::u16string_view name, Encoding encoding = Encoding::Cp932);
  ~TextReader();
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
  int fd_ = -1;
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

class TextWriter {
public:
  enum class Open {
    Replace,  // creates the file, or empties it when it exists
    New,      // fails on an existing file
    Locked    // kept as it is under an exclusive lock until emptied; Busy when another process
              // holds the lock
  };
  explicit TextWriter(std::u16string_view name, Open how = Open::Replace);
  // Writes to fd, open for writing, and closes it; name is what messages call the file.
  TextWriter(std::u16string_view name, int fd);
  // Appends to memory instead of a file, for bytes that are looked at before they go anywhere.
  TextWriter(std::u16string_view name, std::string& memory);
  // Flushes what is buffered and closes, without reporting errors: close() reports them.
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // A text item, written unchanged.
  TextWriter& text(std::u16string_view item);
  // Text already encoded, such as a line encoded once for both a page and the log, or an ASCII
  // literal.
  TextWriter& bytes(std::string_view item) {
    if (item.size() > kBufferSize - used_) return bytesPastBuffer(item);
    std::memcpy(buffer_.get() + used_, item.data(), item.size());
    used_ += item.size();
    return *this;
  }
  // A number item: its number text and one space. An absent value writes nothing.
  TextWriter& number(std::optional<double> item);
  // Text items in this encoding from now on, and statements ending with its line end.
  void setEncoding(Encoding encoding) {
    encoding_ = encoding;
    setLineEnd(lineEndOf(encoding));
  }
  // For a file whose statements end with CR LF in either encoding, such as the settings file.
  void endLinesWithCrLf() { setLineEnd("\r\n"); }
  Encoding encoding() const { return encoding_; }

  // Ends the statement with CR LF, or with LF in UTF-8. Both bytes are always copied, as one
  // store, and the end moves by the line end's length: a line end per line is no place for a
  // call or a branch.
  void endLine() {
    if (kBufferSize - used_ < sizeof lineEnd_) {
      bytes(std::string_view(lineEnd_, lineEndSize_));
      return;
    }
    std::memcpy(buffer_.get() + used_, lineEnd_, sizeof lineEnd_);
    used_ += lineEndSize_;
  }
  // A statement of one text item.
  void line(std::u16string_view item) { text(item).endLine(); }

  // Writes out what is buffered; a Failure when the file cannot take it.
  void flush();
  // Flushes, makes sure the bytes reached the disk when durable, and closes.
  void close(bool durable = false);

  // For a file opened Locked: empties it, once the lock shows no other run is writing it.
  void empty();
  // For a file opened Locked: whether this opening made it, so that a run refused before writing
  // can take it away again.
  bool created() const { return created_; }

  const std::u16string& name() const { return name_; }
  FileStamp stamp() const;

private:
  // Written out in pieces of this size: a system call per line would cost more than the line.
  static constexpr std::size_t kBufferSize = 1 << 16;

  TextWriter& bytesPastBuffer(std::string_view item);
  void setLineEnd(std::string_view lineEnd) {
    lineEndSize_ = lineEnd.copy(lineEnd_, sizeof lineEnd_);
  }
  void writeOut(const char* data, std::size_t size);

  std::u16string name_;
  int fd_ = -1;
  std::string* memory_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  bool created_ = false;
  Encoding encoding_ = Encoding::Cp932;
  char lineEnd_[2] = {'\r', '\n'};  // LF alone leaves a byte that the next item overwrites
  std::size_t lineEndSize_ = 2;
  std::string encoded_;  // a text item, encoded, on its way into the buffer
};

}  // namespace folimar
