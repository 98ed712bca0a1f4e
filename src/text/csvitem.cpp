#include "text/csvitem.h"

#include "text/failure.h"
#include "text/stopbytes.h"
#include "text/textfile.h"

namespace folimar {
namespace {

struct StopSets {
  StopBytes unquoted{",\r\n"};
  StopBytes quoted{"\""};
};

const StopSets kStops;

// Consumes the comma or line end at the front, if any; CR LF counts as one line end.
ItemEnd consumeSeparator(TextReader& file) {
  int c = file.peek();
  if (c < 0) return ItemEnd::LineEnd;
  file.skip();
  if (c == '\r' && file.peek() == '\n') file.skip();
  return c == ',' ? ItemEnd::Comma : ItemEnd::LineEnd;
}

}  // namespace

std::u16string csvitem(TextReader& file) {
  std::string bytes;
  csvitem(file, bytes);
  return decode(file.encoding(), bytes);
}

ItemEnd csvitem(TextReader& file, std::string& bytes) {
  bytes.clear();
  if (file.eof()) {
    throw Failure(quotedName(file.name()) +
                  " の終わりを越えて項目を読もうとしました（レコードの途中でファイルが終わっています）");
  }
  while (file.peek() == ' ' || file.peek() == '\t') file.skip();

  if (file.peek() == '"') {
    file.skip();
    for (;;) {
      file.takeUntil(kStops.quoted, bytes);
      if (file.peek() < 0) break;  // cut off by the end of the file: taken as it stands
      file.skip();
      if (file.peek() != '"') break;
      bytes += '"';
      file.skip();
    }
    std::string ignored;
    file.takeUntil(kStops.unquoted, ignored);
  } else {
    file.takeUntil(kStops.unquoted, bytes);
    std::size_t last = bytes.find_last_not_of(' ');
    bytes.resize(last == std::string::npos ? 0 : last + 1);
  }
  return consumeSeparator(file);
}

}  // namespace folimar
