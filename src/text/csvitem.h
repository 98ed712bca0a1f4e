// The database item reader: items are separated by commas and line ends alike. It reads from any
// source of bytes that can peek at the next byte, skip it and take bytes up to a stop byte, as the
// files layer's TextReader does; it opens nothing itself.
#pragma once

#include <string>

#include "text/encoding.h"
#include "text/failure.h"
#include "text/shown.h"
#include "text/stopbytes.h"

namespace folimar {

// What ended an item: a comma, or a line end (the end of the file counts as one).
enum class ItemEnd { Comma, LineEnd };

namespace csv {

inline const StopBytes kUnquotedStops{",\r\n"};
inline const StopBytes kQuoteStop{"\""};

// Consumes the comma or line end at the front, if any; CR LF counts as one line end.
template <typename Source>
ItemEnd consumeSeparator(Source& file) {
  int c = file.peek();
  if (c < 0) return ItemEnd::LineEnd;
  file.skip();
  if (c == '\r' && file.peek() == '\n') file.skip();
  return c == ',' ? ItemEnd::Comma : ItemEnd::LineEnd;
}

}  // namespace csv

// Reads the next item, giving its bytes as the file holds them. Leading spaces and tabs are
// skipped; a quoted item runs to its closing quote across commas and line ends, "" standing for
// one quote, and what follows it up to the separator is skipped; an unquoted item loses its
// trailing spaces. CR LF, CR and LF all end an item, and the separator is consumed. Reading at
// the end of the file is a Failure.
template <typename Source>
ItemEnd csvitem(Source& file, std::string& bytes) {
  bytes.clear();
  if (file.eof()) {
    throw Failure(quotedName(file.name()) +
                  " の終わりを越えて項目を読もうとしました（レコードの途中でファイルが終わっています）");
  }
  while (file.peek() == ' ' || file.peek() == '\t') file.skip();

  if (file.peek() == '"') {
    file.skip();
    for (;;) {
      file.takeUntil(csv::kQuoteStop, bytes);
      if (file.peek() < 0) break;  // cut off by the end of the file: taken as it stands
      file.skip();
      if (file.peek() != '"') break;
      bytes += '"';
      file.skip();
    }
    std::string ignored;
    file.takeUntil(csv::kUnquotedStops, ignored);
  } else {
    file.takeUntil(csv::kUnquotedStops, bytes);
    std::size_t last = bytes.find_last_not_of(' ');
    bytes.resize(last == std::string::npos ? 0 : last + 1);
  }
  return csv::consumeSeparator(file);
}

// The same, giving the item as text in the file's encoding.
template <typename Source>
std::u16string csvitem(Source& file) {
  std::string bytes;
  csvitem(file, bytes);
  return decode(file.encoding(), bytes);
}

}  // namespace folimar
