// Any bytes read through either encoding and written back are the same bytes: as a whole, and as
// lines read with TextReader and written with TextWriter. In code page 932 lines end at CR or
// CR LF; in UTF-8 at LF as well, and a byte-order mark in front is no part of the first line.
// A width never keeps half of a character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/textreader.h"
#include "files/textwriter.h"
#include "privatefolder.h"
#include "text/encoding.h"
#include "text/textops.h"

using namespace folimar;

namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Where the next line end of the encoding is at or after at: its position and length, or npos.
std::size_t nextLineEnd(const std::string& bytes, std::size_t at, Encoding encoding, std::size_t& length) {
  std::size_t end = encoding == Encoding::Utf8 ? bytes.find_first_of("\r\n", at) : bytes.find('\r', at);
  if (end == std::string::npos) return end;
  length = bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1;
  return end;
}

// Reads the file line by line and writes each line with the line end it had.
void copyByLines(const std::string& bytes, const std::string& in, const std::string& out, Encoding encoding) {
  TextReader reader(codepage::fromUtf8(in), encoding);
  TextWriter writer(codepage::fromUtf8(out));
  writer.setEncoding(encoding);
  std::size_t at = 0;  // where the next line starts in bytes
  if (encoding == Encoding::Utf8 && std::string_view(bytes).starts_with(utf8::kByteOrderMark)) {
    writer.bytes(utf8::kByteOrderMark);
    at = utf8::kByteOrderMark.size();
  }
  while (!reader.eof()) {
    std::u16string line = reader.readLine();
    writer.text(line);
    std::size_t length = 0;
    at = nextLineEnd(bytes, at, encoding, length);
    if (at == std::string::npos) break;  // the last line, without a line end
    std::string_view lineEnd = std::string_view(bytes).substr(at, length);
    if (lineEnd == lineEndOf(encoding)) writer.endLine();
    else writer.bytes(lineEnd);
    at += length;
  }
  writer.close();
}

// The last characters of text, as padding and cutting take them.
void checkWidths(std::u16string_view text, std::size_t width) {
  std::u16string_view kept = lastCharacters(text, width);
  if (!text.ends_with(kept)) std::abort();
  std::size_t count = characterCount(text);
  if (characterCount(kept) != (width < count ? width : count)) std::abort();
  std::size_t start = text.size() - kept.size();
  if (start > 0 && isLowSurrogate(text[start]) && isHighSurrogate(text[start - 1])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string in = fuzz::pathIn("in.txt");
  std::string out = fuzz::pathIn("out.txt");
  fuzz::writeBytes(in, bytes);
  for (Encoding encoding : {Encoding::Cp932, Encoding::Utf8}) {
    std::u16string text = decode(encoding, bytes);
    if (encode(encoding, text) != bytes) std::abort();
    checkWidths(text, size % 7);
    copyByLines(bytes, in, out, encoding);
    if (fuzz::readBytes(out) != bytes) std::abort();
  }
  return 0;
}
