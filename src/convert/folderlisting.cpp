#include "convert/folderlisting.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <memory>

#include "text/failure.h"
#include "text/pagetemporary.h"
#include "text/textfile.h"

namespace folimar {
namespace {

using Listing = std::optional<std::unordered_set<std::string>>;

Listing listFolder(Folder& folder, std::u16string_view name, bool tidy) {
  int fd = folder.open(name, O_RDONLY | O_DIRECTORY);
  // A folder that is not there holds nothing; one that cannot be read is asked name by name.
  if (fd < 0) return errno == ENOENT ? Listing(std::in_place) : std::nullopt;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), ::closedir);
  if (!dir) {
    ::close(fd);
    return std::nullopt;
  }
  std::unordered_set<std::string> names;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (tidy && looksLikePageTemporary(entry->d_name) && removeAbandonedTemporary(::dirfd(dir.get()), entry->d_name))
      continue;
    names.insert(entry->d_name);
  }
  return names;
}

}  // namespace

bool FolderListings::mayExist(Folder& folder, std::u16string_view name) {
  std::size_t slash = name.rfind(u'/');
  std::u16string_view last = slash == std::u16string_view::npos ? name : name.substr(slash + 1);
  // "." and ".." and an empty last part are not names a listing answers for.
  if (last.empty() || last == u"." || last == u"..") return true;
  std::u16string_view parentName = name.substr(0, slash == std::u16string_view::npos ? 0 : slash + 1);
  if (last_ == nullptr || parentName != lastParent_) {
    // "pages/." for "pages/x.html": the folder the name is in, spelled as the name spells it.
    std::u16string parent(parentName);
    parent += u'.';
    auto [found, added] = folders_.try_emplace(parent);
    if (added) {
      try {
        found->second = listFolder(folder, parent, tidy_);
      } catch (const Failure&) {
        folders_.erase(found);
        // The folder leads out of a confining one: said of the whole name, as opening it would.
        folder.stamp(name);
        throw;
      }
    }
    lastParent_ = parentName;
    last_ = &found->second;
  }
  // A folder that is not there yet, or empty, answers without the name's bytes.
  return !*last_ || (!(*last_)->empty() && (*last_)->contains(fileSystemName(last)));
}

}  // namespace folimar
