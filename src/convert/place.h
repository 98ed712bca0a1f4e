// Where in the database a failure happened, added to its message so the user can find what to mend.
#pragma once

#include <string>
#include <string_view>

#include "text/codepage.h"
#include "text/failure.h"
#include "text/shown.h"

namespace folimar {

// The failure again, with the place on a line of its own.
[[noreturn]] inline void rethrowWithPlace(const Failure& failure, const std::string& place) {
  throw Failure(std::string(failure.what()) + "\n（" + place + "）");
}

inline std::string titlePlace(std::u16string_view dbfilename) {
  return "データベース" + quotedName(dbfilename) + " の見出しレコード";
}

// record is the record number, line the log's DB Line.
inline std::string recordPlace(std::u16string_view dbfilename, std::u16string_view record, std::u16string_view line) {
  return "データベース" + quotedName(dbfilename) + " のレコード " + codepage::toUtf8(record) +
         "、ログの DB Line: " + codepage::toUtf8(line);
}

}  // namespace folimar
