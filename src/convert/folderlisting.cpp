#include "convert/folderlisting.h"

#include <dirent.h>

#include <cerrno>
#include <memory>

namespace folimar {
namespace {

std::optional<std::unordered_set<std::string>> listFolder(const std::string& folder) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
  // A folder that is not there holds nothing; one that cannot be read is asked name by name.
  if (!dir) return errno == ENOENT ? std::optional<std::unordered_set<std::string>>(std::in_place) : std::nullopt;
  std::unordered_set<std::string> names;
  while (const dirent* entry = ::readdir(dir.get())) names.insert(entry->d_name);
  return names;
}

}  // namespace

bool FolderListings::mayExist(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // "." and ".." and an empty last part are not names a listing answers for.
  if (name.empty() || name == "." || name == "..") return true;
  auto [found, added] = folders_.try_emplace(folder);
  if (added) found->second = listFolder(folder);
  return !found->second || found->second->contains(name);
}

}  // namespace folimar
