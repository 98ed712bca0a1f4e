// The lines of a file that a run reads over and over, such as its template for every record or
// a replacement-text file for every block: kept in memory while the file stays as it was, with a
// generation that tells what was built from them whether it still holds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/filewatch.h"
#include "files/folder.h"
#include "files/textreader.h"

namespace folimar {

class KeptLines {
public:
  explicit KeptLines(FileWatch& watch, Encoding encoding = Encoding::Cp932) : watch_(watch), encoding_(encoding) {}
  ~KeptLines() { watch_.remove(watching_); }
  KeptLines(const KeptLines&) = delete;
  KeptLines& operator=(const KeptLines&) = delete;

  enum class Reading {
    // The lines of the last call: unchanged on disk since, and still the file the name reaches.
    Kept,
    // The file was read again, and the generation moved on.
    Afresh,
  };

  // Makes lines() those of the file that name reaches now, as the watch tells it at this call. A
  // file is watched and kept from the
  // second reading in a row under one name, so that a run whose template changes with every
  // record watches nothing. check sees the file as opened, and what stat tells of it, before a
  // line of it is read, and may refuse it by throwing.
  using Check = std::function<void(TextReader&, const FileStamp&)>;
  Reading read(std::u16string_view name, const Check& check = {});
  // The same for a name opened in folder; one KeptLines reads from one folder.
  Reading read(Folder& folder, std::u16string_view name, const Check& check = {});

  const std::vector<std::u16string>& lines() const { return lines_; }
  // The file as it was opened for the last reading.
  const FileStamp& stamp() const { return stamp_; }
  // Moves on whenever lines() may have changed, a reading that failed half way included, to a
  // number that no reading of any KeptLines had before; 0 before the first reading.
  std::uint64_t generation() const { return generation_; }

private:
  FileWatch& watch_;
  Encoding encoding_;
  FileWatch::Watch watching_;
  bool kept_ = false;
  std::u16string name_;
  FileStamp stamp_;
  std::vector<std::u16string> lines_;
  std::uint64_t generation_ = 0;
};

// One entry for each line of a KeptLines, each made by its user when first needed, such as a
// template line prepared for its tags. All are dropped, and as many new ones made, whenever the
// lines change: what an entry holds was built from its line as it is now.
template <typename Entry>
class PerLine {
public:
  // The entries for source's lines as they are now.
  std::vector<Entry>& of(const KeptLines& source) {
    if (builtFrom_ != source.generation()) {
      entries_.clear();
      entries_.resize(source.lines().size());
      builtFrom_ = source.generation();
    }
    return entries_;
  }

private:
  std::uint64_t builtFrom_ = 0;
  std::vector<Entry> entries_;
};

}  // namespace folimar
