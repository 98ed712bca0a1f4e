// Control tags: <&n> for column titles, <%n> for fields, with padding (*w) and arithmetic
// (+a, -s).
#pragma once

#include <string>
#include <string_view>

#include "convert/tables.h"

namespace folimar {

// Replaces every tag that starts with opener. A value that brings in a tag is expanded too,
// up to a nesting depth that stops values which expand to themselves. Failures: an index
// outside 0 to 100, a negative width, an opener without closer, a tag that keeps expanding.
std::u16string exchangetag(std::u16string_view text, std::u16string_view opener,
                           std::u16string_view closer, const Table& table);

// Title tags with one table, then field tags with the other.
std::u16string expandLine(std::u16string_view text, const Table& titles, const Table& fields);

}  // namespace folimar
