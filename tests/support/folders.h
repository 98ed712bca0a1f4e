// Where a subsystem's test inputs are kept, what a folder holds, and folders and links changed at
// once under a reader, as another program would.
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

// A link made to point elsewhere at once, as `ln -sfn` does: a new link renamed over the old one.
void repoint(const char* link, const char* target);

// A folder renamed away and a new one made in its place with a new file of the same name.
void swapFolder(const char* folder, const char* file, const std::string& bytes);

}  // namespace folimar::test
