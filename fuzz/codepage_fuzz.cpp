// Any bytes read through the code page conversion and written back are the same bytes: as a
// whole, and as lines read with TextReader and written with TextWriter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "privatefolder.h"
#include "text/codepage.h"
#include "text/textfile.h"

using namespace folimar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (codepage::encode(codepage::decode(bytes)) != bytes) std::abort();

  std::string in = fuzz::pathIn("in.txt");
  std::string out = fuzz::pathIn("out.txt");
  fuzz::writeBytes(in, bytes);
  {
    TextReader reader(codepage::fromUtf8(in));
    TextWriter writer(codepage::fromUtf8(out));
    std::size_t at = 0;  // where the next line starts in bytes
    while (!reader.eof()) {
      std::u16string line = reader.readLine();
      writer.text(line);
      at = bytes.find('\r', at);
      if (at == std::string::npos) break;  // the last line, without a line end
      // The line end the file had: CR LF as a statement's end, a lone CR as text.
      if (at + 1 < bytes.size() && bytes[at + 1] == '\n') {
        writer.endLine();
        at += 2;
      } else {
        writer.text(u"\r");
        at += 1;
      }
    }
    writer.close();
  }
  if (fuzz::readBytes(out) != bytes) std::abort();
  return 0;
}
