#include "support/folders.h"

namespace folimar::test {

std::filesystem::path dataDir(std::string_view subsystem) {
  return std::filesystem::path(FOLIMAR_TESTS_DIR) / subsystem / "data";
}

std::set<std::string> filesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace folimar::test
