// Replacement-text blocks: a marker in a template line pulls in the block of its file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/tagplan.h"
#include "convert/tagtable.h"
#include "files/filewatch.h"
#include "files/keptlines.h"
#include "files/textwriter.h"
#include "settings/keys.h"
#include "text/htmlescape.h"

namespace folimar {

// The replacement-text files of a run and their markers, slots 1 to EXTEXTMAX; index 0 is never
// used.
struct ReplacementList {
  std::array<std::u16string, keys::EXTEXTMAX + 1> extextfile;
  std::array<std::u16string, keys::EXTEXTMAX + 1> extextsrc;
};

// A run's replacement-text files, slot by slot, each kept while it stays as it was on disk (as
// the watch last saw it) and read in the run's encoding.
class ReplacementFiles {
public:
  explicit ReplacementFiles(FileWatch& watch, Encoding encoding = Encoding::Cp932)
      : watch_(watch), encoding_(encoding) {}
  KeptLines& operator[](int slot) {
    std::optional<KeptLines>& kept = slots_[static_cast<std::size_t>(slot)];
    if (!kept) kept.emplace(watch_, encoding_);
    return *kept;
  }
  Encoding encoding() const { return encoding_; }

private:
  FileWatch& watch_;
  Encoding encoding_;
  std::array<std::optional<KeptLines>, keys::EXTEXTMAX + 1> slots_;
};

// The blocks built for one template line, by slot: each line of a block with its bytes for the
// log and its title tags expanded, planned for its field tags. Kept with the template line it
// was built around, and built again once its file's lines have changed. For one run: the titles
// and the replacement list must stay as they were.
struct LineBlocks {
  struct Line {
    std::string bytes;
    TagPlan fields;
  };
  struct Block {
    // The generation of the file's lines the block was built from; 0 while it is not whole.
    std::uint64_t builtFrom = 0;
    std::vector<Line> lines;
  };
  // Empty until the line meets a marker, as most lines never do.
  std::vector<Block> slots;
};

// Where each slot's marker first stands in a template line, as instr counts (1 up); 0 where the
// line does not hold it, and for a slot without a marker.
struct MarkerSpots {
  std::array<std::size_t, keys::EXTEXTMAX + 1> at{};
  bool any = false;
};

// The one look for markers a line gets: a run makes it once per template line, not per record.
MarkerSpots findMarkers(std::u16string_view line, const ReplacementList& replacements);

// Writes one block for each slot whose marker the line holds, in slot order, each built from
// the whole line around its own marker, in the page's encoding. Returns whether any block was
// written. escape is how the values of the blocks' tags are written.
bool extextblock(std::u16string_view line, const ReplacementList& replacements, const Table& titles,
                 const Table& fields, TextWriter& page, TextWriter& log, Escape escape = Escape::None);
// The same for a line whose markers markers holds, reading a slot's file only when it is not kept
// or has changed on disk, and building a block only when blocks holds none from its file's lines
// as they are now. markers and blocks belong to line.
bool extextblock(std::u16string_view line, const MarkerSpots& markers, const ReplacementList& replacements,
                 const Table& titles, const Table& fields, TextWriter& page, TextWriter& log, ReplacementFiles& files,
                 LineBlocks& blocks, Escape escape = Escape::None);

}  // namespace folimar
