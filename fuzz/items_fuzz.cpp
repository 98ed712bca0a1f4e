// The database item reader and line reading on any file content, each checked against a plain
// split of the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/textreader.h"
#include "privatefolder.h"
#include "text/codepage.h"
#include "text/csvitem.h"

namespace {

using namespace folimar;

// The reader fills a buffer of 64 KiB; a filler line puts the fuzz bytes across its boundary.
constexpr std::size_t kReaderBuffer = 1 << 16;

bool isSeparator(char c) { return c == ',' || c == '\r' || c == '\n'; }

// Items of a file without double quotes: leading spaces and tabs skipped, trailing spaces
// dropped, CR LF one separator, and no item after a separator that ends the file.
std::vector<std::string> plainItems(const std::string& bytes) {
  std::vector<std::string> items;
  std::size_t i = 0;
  while (i < bytes.size()) {
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < bytes.size() && !isSeparator(bytes[i])) ++i;
    std::string item = bytes.substr(start, i - start);
    item.erase(item.find_last_not_of(' ') + 1);
    items.push_back(item);
    if (i < bytes.size()) {
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      ++i;
    }
  }
  return items;
}

// Lines end at CR or CR LF; a lone LF belongs to the line; the last line needs no end.
std::vector<std::string> plainLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t cr = bytes.find('\r', i);
    if (cr == std::string::npos) cr = bytes.size();
    lines.push_back(bytes.substr(i, cr - i));
    i = cr + 1;
    if (cr + 1 < bytes.size() && bytes[cr + 1] == '\n') ++i;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string bytes;
  // Only inputs that begin with 0xFF, as the filler costs far more time than the rest; the
  // byte after it places them.
  if (input.size() >= 2 && input[0] == '\xFF') {
    std::size_t offset = static_cast<unsigned char>(input[1]) & 0x3F;
    bytes = std::string(kReaderBuffer - offset - 2, 'x') + "\r\n";
    input.erase(0, 2);
  }
  bytes += input;
  std::string path = fuzz::pathIn("db.csv");
  fuzz::writeBytes(path, bytes);
  std::u16string name = codepage::fromUtf8(path);

  {
    TextReader file(name);
    std::vector<std::u16string> items;
    while (!file.eof()) {
      items.push_back(csvitem(file));
      if (items.size() > bytes.size() + 1) std::abort();  // no progress
    }
    if (bytes.find('"') == std::string::npos) {
      std::vector<std::string> expected = plainItems(bytes);
      if (items.size() != expected.size()) std::abort();
      for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] != codepage::decode(expected[i])) std::abort();
    }
  }

  {
    TextReader file(name);
    std::vector<std::string> expected = plainLines(bytes);
    std::u16string line;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (file.eof()) std::abort();
      // Both forms of readLine, in turn.
      if (i % 2 == 0) file.readLine(line);
      else line = file.readLine();
      if (line != codepage::decode(expected[i])) std::abort();
    }
    if (!file.eof()) std::abort();
  }
  return 0;
}
