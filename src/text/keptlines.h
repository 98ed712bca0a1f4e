// The lines of a file that a run reads over and over, such as its template for every record or
// a replacement-text file for every block: kept in memory while the file stays as it was.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/filewatch.h"
#include "text/folder.h"
#include "text/textfile.h"

namespace folimar {

class KeptLines {
public:
  explicit KeptLines(FileWatch& watch, Encoding encoding = Encoding::Cp932) : watch_(watch), encoding_(encoding) {}
  ~KeptLines() { watch_.remove(watching_); }
  KeptLines(const KeptLines&) = delete;
  KeptLines& operator=(const KeptLines&) = delete;

  // Makes lines() those of the file that name reaches now. True when they are the lines of the
  // last call, unchanged on disk since and still the file the name reaches, so that what a caller
  // built from them still holds; false when the file was read afresh. A file is watched and kept
  // from the second reading in a row under one name, so that a run whose template changes with
  // every record watches nothing. check sees the file as opened, and what stat tells of it, before
  // a line of it is read, and may refuse it by throwing.
  using Check = std::function<void(TextReader&, const FileStamp&)>;
  bool read(std::u16string_view name, const Check& check = {});
  // The same for a name opened in folder; one KeptLines reads from one folder.
  bool read(Folder& folder, std::u16string_view name, const Check& check = {});

  const std::vector<std::u16string>& lines() const { return lines_; }
  // The file as it was opened for the last reading.
  const FileStamp& stamp() const { return stamp_; }

private:
  FileWatch& watch_;
  Encoding encoding_;
  FileWatch::Watch watching_;
  bool kept_ = false;
  std::u16string name_;
  FileStamp stamp_;
  std::vector<std::u16string> lines_;
};

}  // namespace folimar
