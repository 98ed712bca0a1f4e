// Sequential text files written as statements: print items ending with CR LF in code page 932,
// or with LF in UTF-8; into a file, a descriptor or memory.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "files/descriptor.h"
#include "files/filebuffer.h"
#include "files/filestamp.h"
#include "text/encoding.h"

namespace folimar {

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
  TextWriter(std::u16string_view name, Descriptor fd);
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
    if (item.size() > kFileBufferSize - used_) return bytesPastBuffer(item);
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
    if (kFileBufferSize - used_ < sizeof lineEnd_) {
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
  // Flushes and hands the file over, for an owner that closes it later; nothing is written after.
  Descriptor finish();

  // For a file opened Locked: empties it, once the lock shows no other run is writing it.
  void empty();
  // For a file opened Locked: whether this opening made it, so that a run refused before writing
  // can take it away again.
  bool created() const { return created_; }

  const std::u16string& name() const { return name_; }
  FileStamp stamp() const;
  // The file being written, for what its owner does to it beside the text (its mode, its name);
  // -1 for memory.
  int descriptor() const { return fd_.get(); }

private:
  TextWriter& bytesPastBuffer(std::string_view item);
  void setLineEnd(std::string_view lineEnd) { lineEndSize_ = lineEnd.copy(lineEnd_, sizeof lineEnd_); }
  void writeOut(const char* data, std::size_t size);
  // After empty() kept the old text's blocks: cuts the file where the text written ends. 0, or the
  // errno that the cut failed with.
  int cutAfterText();

  std::u16string name_;
  Descriptor fd_;
  std::string* memory_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  bool created_ = false;
  bool cutAtClose_ = false;
  Encoding encoding_ = Encoding::Cp932;
  char lineEnd_[2] = {'\r', '\n'};  // LF alone leaves a byte that the next item overwrites
  std::size_t lineEndSize_ = 2;
  std::string encoded_;  // a text item, encoded, on its way into the buffer
};

}  // namespace folimar
