#include "text/keptlines.h"

#include <sys/stat.h>

namespace folimar {
namespace {

// Larger files are read again each time rather than held in memory.
constexpr std::int64_t kMaxKeptSize = 16 << 20;

// A watch follows a link to the file it names at that moment; pointed elsewhere later, the link
// would change what the name reaches without a word from the watch.
bool isLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

bool KeptLines::read(std::u16string_view name, const std::function<void(TextReader&, const FileStamp&)>& check) {
  bool again = name == name_;
  if (again && kept_ && !watch_.changed(watching_)) return true;

  kept_ = false;
  watch_.remove(watching_);
  name_ = name;
  std::string path = fileSystemName(name);
  if (again && !isLink(path)) watching_ = watch_.add(path);
  TextReader file(name, encoding_);
  stamp_ = file.stamp();
  lines_.clear();
  if (check) check(file, stamp_);
  while (!file.eof()) file.readLine(lines_.emplace_back());
  kept_ = watching_.wd >= 0 && stamp_.regular && stamp_.size <= kMaxKeptSize;
  return false;
}

}  // namespace folimar
