// Sequential text files in code page 932: lines end at CR or CR LF (a lone LF belongs to the
// line), and written statements are print items ending with CR LF.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folimar {

// Opens a file name given as text, in the file system's encoding.
std::string fileSystemName(std::u16string_view name);

class TextReader {
public:
  // The file must exist and be a file; otherwise a Failure names it.
  explicit TextReader(std::u16string_view name);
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
    return static_cast<unsigned char>(buffer_[pos_]);
  }
  void skip() { ++pos_; }
  // Appends the bytes before the first byte that stopBytes marks, and leaves that byte unread.
  void takeUntil(const bool (&stopBytes)[256], std::string& out);

  const std::u16string& name() const { return name_; }

private:
  bool fill();

  std::u16string name_;
  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::string lineBytes_;
};

class TextWriter {
public:
  // Creates the file, or empties it when it exists; an exclusive writer fails on an existing file.
  explicit TextWriter(std::u16string_view name, bool exclusive = false);
  // Flushes what is buffered and closes, without reporting errors: close() reports them.
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // A text item, written unchanged.
  TextWriter& text(std::u16string_view item);
  // A number item: its number text and one space. An absent value writes nothing.
  TextWriter& number(std::optional<double> item);
  // Ends the statement with CR LF.
  void endLine();
  // A statement of one text item.
  void line(std::u16string_view item) { text(item).endLine(); }

  // Writes out what is buffered; a Failure when the file cannot take it.
  void flush();
  // Flushes, makes sure the bytes reached the disk when durable, and closes.
  void close(bool durable = false);

  const std::u16string& name() const { return name_; }

private:
  void writeOut(const char* data, std::size_t size);

  std::u16string name_;
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace folimar
