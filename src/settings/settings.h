// The values stored in the settings file.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "settings/keys.h"
#include "settings/listkeys.h"

namespace folimar {

struct Settings {
  std::u16string dbfilename;
  // Absent when no line of the file gave it.
  std::optional<double> dbfieldnum;
  std::u16string temfilename;
  std::u16string outfilename;
  std::u16string logfilename;
  // Slots 1 to EXTEXTMAX; index 0 is never used.
  std::array<std::u16string, keys::EXTEXTMAX + 1> extextfile;
  // The 文字コード as the file gives it, unknown values included, so that a check can name
  // them; empty when no line gives it.
  std::u16string encoding;
  // The HTML エスケープ as the file gives it, unknown values included; empty when no line gives it.
  std::u16string escape;
  ListSettings list;
};

}  // namespace folimar
