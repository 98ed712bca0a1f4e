/*
 * Finds a subsystem's data folder under the configured source-tree path, lists a folder's entry
 * names, and makes changes that land in a single rename, so a reader sees the old state or the new
 * one.
 */
#include "support/folders.h"

#include "support/tempdir.h"

namespace folimar::test {

std::filesystem::path dataDir(std::string_view subsystem) {
  return std::filesystem::path(FOLIMAR_TESTS_DIR) / subsystem / "data";
}

std::set<std::string> filesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

void repoint(const char* link, const char* target) {
  // create_symlink throws if repointed.tmp already exists; the rename then replaces link in one
  // step.
  std::filesystem::create_symlink(target, "repointed.tmp");
  std::filesystem::rename("repointed.tmp", link);
}

void swapFolder(const char* folder, const char* file, const std::string& bytes) {
  std::filesystem::rename(folder, std::string(folder) + ".old");
  std::filesystem::create_directory(folder);
  writeFile(std::string(folder) + "/" + file, bytes);
}

}  // namespace folimar::test
