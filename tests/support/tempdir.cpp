/*
 * A TempDir makes a unique folder with mkdtemp and works inside it, and on destruction steps back
 * out and removes it; the file helpers read and write whole files as raw bytes.
 */
#include "support/tempdir.h"

#include <stdlib.h>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace folimar::test {

TempDir::TempDir() : previous_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "folimar-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so the pattern's own buffer becomes the folder name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Errors are ignored throughout so the destructor never throws; the old working folder is
  // restored first so the process is not left inside the deleted folder.
  std::filesystem::current_path(previous_, ignored);
  // Tests may leave read-only files behind; make them removable first.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
  std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::filesystem::path& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + name.string());
  out << bytes;
}

std::string readFile(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool fileExists(const std::filesystem::path& name) { return std::filesystem::exists(name); }

std::string crlf(std::initializer_list<std::string> lines) {
  std::string out;
  // Every line gets CR LF, the last one included; an empty list gives an empty string.
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

}  // namespace folimar::test
