// A temporary folder of the fuzz process's own, removed when the process ends, so that the
// files a target writes never meet anyone else's.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace folimar::fuzz {

// Never destroyed, so the exit handler that removes the folder can still read its name.
inline std::string& folderName() {
  static std::string* name = new std::string;
  return *name;
}

inline void removeFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(folderName(), ignored);
}

inline const std::string& privateFolder() {
  std::string& name = folderName();
  if (!name.empty()) return name;
  // Disk file systems such as ext4 push a file replaced by truncation or by rename out to the
  // disk when it is closed, which every run does; in memory the targets run many times faster.
  std::error_code error;
  std::filesystem::path under = std::filesystem::is_directory("/dev/shm", error)
                                    ? std::filesystem::path("/dev/shm")
                                    : std::filesystem::temp_directory_path();
  std::string pattern = (under / "folimar-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  name = pattern;
  std::atexit(removeFolder);
  return name;
}

inline std::string pathIn(const char* name) { return privateFolder() + "/" + name; }

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) std::abort();
}

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace folimar::fuzz
