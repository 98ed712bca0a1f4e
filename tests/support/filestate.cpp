/*
 * Snapshots a name's inode, modification and change times and link count through lstat, and
 * compares them field by field, so a test can show a file was not replaced, written or relinked.
 */
#include "support/filestate.h"

#include <fcntl.h>
#include <gtest/gtest.h>

namespace folimar::test {

namespace {

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

bool FileState::operator==(const FileState& other) const {
  return inode == other.inode && sameTime(modified, other.modified) && sameTime(changed, other.changed) &&
         links == other.links;
}

FileState fileStateOf(const std::filesystem::path& name) {
  struct stat info {};
  EXPECT_EQ(::lstat(name.c_str(), &info), 0) << name;
  return {info.st_ino, info.st_mtim, info.st_ctim, info.st_nlink};
}

void setPastTimes(const std::filesystem::path& name) {
  // Both access and modification time are set to one fixed second; flag 0 follows a symbolic link.
  const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  EXPECT_EQ(::utimensat(AT_FDCWD, name.c_str(), past, 0), 0) << name;
}

}  // namespace folimar::test
