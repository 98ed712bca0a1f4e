// Where a subsystem's test inputs are kept, and what a folder holds.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace folimar::test {

// tests/<subsystem>/data in the source tree, wherever the tests are built and run.
std::filesystem::path dataDir(std::string_view subsystem);

// The names of the entries directly in folder, sorted; a missing folder throws.
std::set<std::string> filesIn(const std::filesystem::path& folder);

}  // namespace folimar::test
