// What a rerun must leave alone in a file it had no reason to write: which file the name holds,
// its times and its links. Tests take it before and after.
#pragma once

#include <sys/stat.h>

#include <filesystem>

namespace folimar::test {

struct FileState {
  ino_t inode = 0;
  timespec modified{};
  timespec changed{};  // moves with any change of owner, mode, links or attributes as well
  nlink_t links = 0;

  bool operator==(const FileState& other) const;
};

// Of the name itself, a link not followed; a missing name fails the test that asked.
FileState fileStateOf(const std::filesystem::path& name);

// Puts the file's times far in the past, so that a write now cannot fall in the same tick.
void setPastTimes(const std::filesystem::path& name);

}  // namespace folimar::test
