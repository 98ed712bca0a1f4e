// The files a conversion reads. No page and no log may be one of them: opening it for writing
// would empty what the run, or the user, still needs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "files/filestamp.h"

namespace folimar {

// The refusal of a file the run writes, what and name, that is inputWhat inputName, a file it reads.
std::string sameFileRefusal(std::string_view what, std::u16string_view name, std::string_view inputWhat,
                            std::u16string_view inputName);

class InputFiles {
public:
  // what says in Japanese what the file is to the run, for the message ("データベース").
  // Only regular files count: writing to a device or a pipe empties nothing.
  void add(std::string_view what, std::u16string_view name, const FileStamp& stamp);
  // The file that opening name reaches now; a missing file adds nothing.
  void addName(std::string_view what, std::u16string_view name);

  // Whether stamp is one of the inputs.
  bool holds(const FileStamp& stamp) const { return inputs_.contains({stamp.device, stamp.inode}); }

  // A Failure naming both files when stamp is one of the inputs.
  void refuse(std::string_view what, std::u16string_view name, const FileStamp& stamp) const;
  // The same for the file that opening name reaches now, before it is opened and emptied.
  void refuseName(std::string_view what, std::u16string_view name) const;

private:
  struct Input {
    std::string what;
    std::u16string name;
  };
  // By device and inode, so that every name of a file, hard links included, finds it.
  std::map<std::pair<std::uint64_t, std::uint64_t>, Input> inputs_;
};

}  // namespace folimar
