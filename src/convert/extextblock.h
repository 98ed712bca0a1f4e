// Replacement-text blocks: a marker in a template line pulls in the block of its file.
#pragma once

#include <array>
#include <string_view>

#include "convert/tables.h"
#include "text/textfile.h"

namespace folimar {

// The replacement-text files' lines, kept from one block to the next, one per slot.
using KeptBlocks = std::array<KeptLines, members::EXTEXTMAX + 1>;

// Writes one block for each slot whose marker the line holds, in slot order, each built from
// the whole line around its own marker. Returns whether any block was written.
bool extextblock(std::u16string_view line, const ReplacementList& replacements,
                 const Table& titles, const Table& fields, TextWriter& page, TextWriter& log);
// The same, reading a slot's file only when it is not kept or has changed on disk.
bool extextblock(std::u16string_view line, const ReplacementList& replacements,
                 const Table& titles, const Table& fields, TextWriter& page, TextWriter& log,
                 KeptBlocks& kept);

}  // namespace folimar
