// A fresh temporary folder that is the working folder while a test runs, and file helpers
// that deal in raw bytes, so expected outputs are compared byte for byte.
#pragma once

#include <filesystem>
#include <string>

namespace folimar::test {

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

void writeFile(const std::filesystem::path& name, const std::string& bytes);
std::string readFile(const std::filesystem::path& name);
bool fileExists(const std::filesystem::path& name);

// Joins lines with CR LF after each, as the system writes them.
std::string crlf(std::initializer_list<std::string> lines);

}  // namespace folimar::test
