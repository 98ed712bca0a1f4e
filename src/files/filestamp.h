// Which file a name or a descriptor reaches, as stat tells it, and a name as the system calls
// take it: how a run tells that a file is the one it read before, or one of its own inputs.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace folimar {

// A file name given as text, as the system calls take it: UTF-8, with the bytes a name held that
// were not UTF-8 given back as they were. Nothing is opened or looked up.
std::string fileSystemName(std::u16string_view name);

// What stat tells of a file: which file it is, its size, and whether it is a regular file.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = -1;
  bool regular = false;
  bool directory = false;

  bool sameFile(const FileStamp& other) const { return device == other.device && inode == other.inode; }
};

// The file that opening name would reach now, links followed; empty when there is none.
std::optional<FileStamp> stampOfName(std::u16string_view name);
// The file that fd is open on; a stamp of no file (size -1) when it cannot be asked.
FileStamp stampOfDescriptor(int fd);
// What a stat call told.
FileStamp stampFrom(const struct stat& info);

}  // namespace folimar
