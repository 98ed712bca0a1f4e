// Replacement-text blocks: a marker in a template line pulls in the block of its file.
#pragma once

#include <string_view>

#include "convert/tables.h"

namespace folimar {

class TextWriter;

// Writes one block for each slot whose marker the line holds, in slot order, each built from
// the whole line around its own marker. Returns whether any block was written.
bool extextblock(std::u16string_view line, const ReplacementList& replacements,
                 const Table& titles, const Table& fields, TextWriter& page, TextWriter& log);

}  // namespace folimar
