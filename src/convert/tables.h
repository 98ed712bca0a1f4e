// The title and field tables of a conversion, and its replacement list.
#pragma once

#include <array>
#include <string>

#include "settings/keys.h"

namespace folimar {

// Indexes 0 to 100.
using Table = std::array<std::u16string, 101>;

// Slots 1 to EXTEXTMAX; index 0 is never used.
struct ReplacementList {
  std::array<std::u16string, keys::EXTEXTMAX + 1> extextfile;
  std::array<std::u16string, keys::EXTEXTMAX + 1> extextsrc;
};

}  // namespace folimar
