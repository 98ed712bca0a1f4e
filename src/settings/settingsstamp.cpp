/*
 * Takes the settings file's device, inode, size, times and type from stat, following links, so
 * that two stamps compare equal only when the file looks unchanged.
 */
#include "settings/settingsstamp.h"

#include <sys/stat.h>

#include "files/filestamp.h"

namespace folimar {

std::optional<SettingsStamp> settingsStampOf(const std::u16string& fileName) {
  struct stat info {};
  // Any stat failure, a missing file included, gives no stamp.
  if (::stat(fileSystemName(fileName).c_str(), &info) != 0) return std::nullopt;
  constexpr std::int64_t kNs = 1'000'000'000;
  // Each time becomes whole nanoseconds: 2 s and 5 ns gives 2'000'000'005.
  return SettingsStamp{static_cast<std::uint64_t>(info.st_dev),
                       static_cast<std::uint64_t>(info.st_ino),
                       static_cast<std::int64_t>(info.st_size),
                       static_cast<std::int64_t>(info.st_mtim.tv_sec) * kNs + info.st_mtim.tv_nsec,
                       static_cast<std::int64_t>(info.st_ctim.tv_sec) * kNs + info.st_ctim.tv_nsec,
                       S_ISREG(info.st_mode)};
}

}  // namespace folimar
