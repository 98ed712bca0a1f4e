#include "files/keptlines.h"

#include <atomic>

namespace folimar {
namespace {

// Larger files are read again each time rather than held in memory.
constexpr std::int64_t kMaxKeptSize = 16 << 20;

// Shared by every KeptLines, so that what was built from one can never pass for what was built
// from another; runs on other threads draw from it as well.
std::atomic<std::uint64_t> lastGeneration{0};

}  // namespace

KeptLines::Reading KeptLines::read(std::u16string_view name, const Check& check) {
  return read(Folder::working(), name, check);
}

KeptLines::Reading KeptLines::read(Folder& folder, std::u16string_view name, const Check& check) {
  bool again = name == name_;
  if (again && kept_) {
    // Taken in here, as late as can be, so that no reader has to remember to ask for it first.
    watch_.refresh();
    if (!watch_.changed(watching_)) return Reading::Kept;
  }

  // Before anything is cleared: lines left half read by a failure are not those of before.
  generation_ = ++lastGeneration;
  kept_ = false;
  watch_.remove(watching_);
  name_ = name;
  // The folder may have been swapped since it was opened, which is what made this reading afresh.
  folder.refresh();
  TextReader file(folder, name, encoding_);
  stamp_ = file.stamp();
  // Watched once the file is open and before a line is read: a change to the file from here on
  // shows, and a name that reaches another file by now is not kept.
  if (again) watching_ = watch_.add(fileSystemName(name));
  lines_.clear();
  if (check) check(file, stamp_);
  while (!file.eof()) file.readLine(lines_.emplace_back());
  kept_ = watching_.reached.sameFile(stamp_) && stamp_.regular && stamp_.size <= kMaxKeptSize;
  return Reading::Afresh;
}

}  // namespace folimar
