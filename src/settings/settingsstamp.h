// What tells one state of the settings file from another without reading it: a rewrite puts a new
// file in its place, and an editor that writes in place moves its size or its times.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace folimar {

struct SettingsStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  // A pipe or a device gives other bytes at each read: what was read from it once stands for
  // nothing but that read.
  bool regular = false;

  bool operator==(const SettingsStamp&) const = default;
};

// The state of the file name reaches now, links followed; none when there is none.
std::optional<SettingsStamp> settingsStampOf(const std::u16string& fileName);

}  // namespace folimar
