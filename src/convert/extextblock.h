// Replacement-text blocks: a marker in a template line pulls in the block of its file.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/tagplan.h"
#include "convert/tagtable.h"
#include "settings/keys.h"
#include "text/filewatch.h"
#include "text/keptlines.h"
#include "text/textfile.h"

namespace folimar {

// The replacement-text files of a run and their markers, slots 1 to EXTEXTMAX; index 0 is never
// used.
struct ReplacementList {
  std::array<std::u16string, keys::EXTEXTMAX + 1> extextfile;
  std::array<std::u16string, keys::EXTEXTMAX + 1> extextsrc;
};

// What one slot keeps from one block to the next within a run: its file's lines while the file
// is unchanged on disk, and the block last built from them for a template line, each line with
// its bytes for the log and its title tags expanded, planned for its field tags.
struct KeptBlock {
  struct Line {
    std::string bytes;
    TagPlan fields;
  };
  KeptBlock(FileWatch& watch, Encoding encoding) : file(watch, encoding) {}
  KeptLines file;
  std::u16string line;
  std::vector<Line> block;
  bool built = false;
};

// For one run: the titles and the replacement list must stay as they were. The files are read,
// and the blocks encoded, in the run's encoding.
class KeptBlocks {
public:
  explicit KeptBlocks(FileWatch& watch, Encoding encoding = Encoding::Cp932) : watch_(watch), encoding_(encoding) {}
  KeptBlock& operator[](int slot) {
    std::optional<KeptBlock>& kept = slots_[static_cast<std::size_t>(slot)];
    if (!kept) kept.emplace(watch_, encoding_);
    return *kept;
  }
  Encoding encoding() const { return encoding_; }

private:
  FileWatch& watch_;
  Encoding encoding_;
  std::array<std::optional<KeptBlock>, keys::EXTEXTMAX + 1> slots_;
};

// Writes one block for each slot whose marker the line holds, in slot order, each built from
// the whole line around its own marker, in the page's encoding. Returns whether any block was
// written.
bool extextblock(std::u16string_view line, const ReplacementList& replacements,
                 const Table& titles, const Table& fields, TextWriter& page, TextWriter& log);
// The same, reading a slot's file only when it is not kept or has changed on disk (as the
// watch last saw it).
bool extextblock(std::u16string_view line, const ReplacementList& replacements,
                 const Table& titles, const Table& fields, TextWriter& page, TextWriter& log,
                 KeptBlocks& kept);

}  // namespace folimar
