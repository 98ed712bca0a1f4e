// Which names a folder holds, read once for a whole run of names in it: a pass over a database
// of a hundred thousand new pages then asks the file system nothing per page.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "text/folder.h"

namespace folimar {

class FolderListings {
public:
  // False only when the folder of name, opened in folder as the run opens it, holds no entry of
  // its last part's name, as the folder was when first asked about; true when it may (a folder
  // that cannot be listed says true). A folder reached by leaving a confining one is a Failure.
  bool mayExist(Folder& folder, std::u16string_view name);
  // From now on, a folder listed loses the temporary files that killed runs left in it: for a
  // run that writes pages there, not for a check that only looks.
  void removeAbandonedTemporaries() { tidy_ = true; }

private:
  using Listing = std::optional<std::unordered_set<std::string>>;

  // The names in a folder; none when it could not be listed.
  std::unordered_map<std::u16string, Listing> folders_;
  // Pages come in runs in one folder: the folder last asked about, as the name spelled it.
  std::u16string lastParent_;
  const Listing* last_ = nullptr;
  bool tidy_ = false;
};

}  // namespace folimar
