// The tables control tags take their values from: the column titles of the database's first
// record, or the fields of the current record, at indexes 0 to kMaxIndex.
#pragma once

#include <array>
#include <string>

namespace folimar {

// The highest index a tag may name, and so the most items a record may have.
inline constexpr int kMaxIndex = 100;

using Table = std::array<std::u16string, kMaxIndex + 1>;

}  // namespace folimar
