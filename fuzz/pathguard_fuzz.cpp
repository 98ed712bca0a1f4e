// The name guard on names expanded from any pattern and any field values. A name it accepts, made
// absolute and normalised, must lie in the folder that the pattern's own text names, and so must
// every folder the name passes through on the way. On a real folder tree holding links that lead
// in and out of the pattern's folder, what the name then reaches, reads or makes must lie in that
// folder too, the walk that stands in for the kernel must reach what the kernel reaches, and
// nothing outside the folder may change.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "convert/exchangetag.h"
#include "convert/pathguard.h"
#include "files/descriptor.h"
#include "files/folder.h"
#include "files/pagewriter.h"
#include "files/pathwalk.h"
#include "privatefolder.h"
#include "text/codepage.h"
#include "text/failure.h"

namespace {

using namespace folimar;
namespace fs = std::filesystem;

// The folder the fuzzer was started in: its corpus and artifact names are relative to it, so each
// input is run in the tree's working folder and this one is taken back before anything returns.
int startFolder() {
  static int folder = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  return folder;
}

[[noreturn]] void fault() {
  if (::fchdir(startFolder()) != 0) std::perror("fchdir");
  std::abort();
}

// A working folder deeper than any name can climb, so that climbing out of it shows.
std::string workingFolder(std::string_view name) {
  std::string folder;
  for (std::ptrdiff_t depth = 2 + std::count(name.begin(), name.end(), '/'); depth > 0; --depth) folder += "/w";
  return folder;
}

std::string normalised(const std::string& working, const std::string& name) {
  std::string path = name.starts_with('/') ? name : working + "/" + name;
  std::string normal = fs::path(path).lexically_normal().generic_string();
  while (normal.size() > 1 && normal.ends_with('/')) normal.pop_back();
  return normal;
}

bool within(const std::string& path, const std::string& folder) {
  return folder == "/" || path == folder || path.starts_with(folder + "/");
}

void checkSpelling(const std::string& base, const std::string& full) {
  if (!full.starts_with(base)) fault();
  std::string working = workingFolder(full);
  std::string folder = normalised(working, base.empty() ? "." : base);
  if (!within(normalised(working, full), folder)) fault();
  for (std::size_t at = full.find('/', base.size()); at != std::string::npos; at = full.find('/', at + 1))
    if (!within(normalised(working, full.substr(0, at)), folder)) fault();
}

// The tree, in the fuzz process's own folder; names are taken from work/, which is the working folder.
//   work/a.html  work/sub/b.html  work/sub/deep/c.html   outside/secret.html  outside/deep/x.html
//   work/in -> sub          work/sub/top -> ..        work/sub/side -> ../in      (inside work)
//   work/out -> ../outside  work/up -> ..             work/sub/back -> ../..      (out of work)
//   work/abs -> (outside, absolute)   work/loop -> loop   work/dangling -> nothing/here
const std::string& root() { return fuzz::privateFolder(); }

void makeTree() {
  for (const auto& entry : fs::directory_iterator(root())) {
    if (entry.path().filename() != "work") fs::remove_all(entry.path());
  }
  fs::create_directories(root() + "/work");
  for (const auto& entry : fs::directory_iterator(root() + "/work")) fs::remove_all(entry.path());
  fs::create_directories(root() + "/work/sub/deep");
  fs::create_directories(root() + "/outside/deep");
  fuzz::writeBytes(root() + "/work/a.html", "a");
  fuzz::writeBytes(root() + "/work/sub/b.html", "b");
  fuzz::writeBytes(root() + "/work/sub/deep/c.html", "c");
  fuzz::writeBytes(root() + "/outside/secret.html", "secret");
  fuzz::writeBytes(root() + "/outside/deep/x.html", "x");
  fs::create_directory_symlink("sub", root() + "/work/in");
  fs::create_directory_symlink("..", root() + "/work/sub/top");
  fs::create_directory_symlink("../in", root() + "/work/sub/side");
  fs::create_directory_symlink("../outside", root() + "/work/out");
  fs::create_directory_symlink("..", root() + "/work/up");
  fs::create_directory_symlink("../..", root() + "/work/sub/back");
  fs::create_directory_symlink(root() + "/outside", root() + "/work/abs");
  fs::create_symlink("loop", root() + "/work/loop");
  fs::create_symlink("nothing/here", root() + "/work/dangling");
}

// Every entry of the tree, by its path, with what it holds; links are not followed.
std::map<std::string, std::string> snapshot() {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root())) {
    fs::file_status status = entry.symlink_status();
    std::string& held = entries[entry.path().string()];
    if (fs::is_symlink(status)) held = "link " + fs::read_symlink(entry.path()).string();
    else if (fs::is_regular_file(status)) held = "file " + fuzz::readBytes(entry.path().string());
    else held = "folder";
  }
  return entries;
}

// The files and folders that lie in folder, itself included, by device and inode.
std::set<std::pair<dev_t, ino_t>> filesIn(const std::string& folder) {
  std::set<std::pair<dev_t, ino_t>> files;
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return files;
  files.emplace(info.st_dev, info.st_ino);
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
    if (::lstat(entry.path().c_str(), &info) == 0) files.emplace(info.st_dev, info.st_ino);
  }
  return files;
}

// A page writer's temporary file, by the shape of its name.
bool temporary(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  return name.size() == 19 && name.starts_with(".folimar-") &&
         std::all_of(name.begin() + 9, name.end(), [](char c) { return std::isdigit(c) || std::islower(c); });
}

bool sameFile(int a, int b) {
  struct stat first {
  }, second{};
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// The walk that watches kept files finds what the kernel finds, for any name at all.
void compareWalkWithKernel(const std::string& name) {
  Descriptor walked(walkPath(AT_FDCWD, name, O_PATH, 0));
  Descriptor opened(::open(name.c_str(), O_PATH | O_CLOEXEC));
  if (walked.valid() != opened.valid()) fault();
  if (opened.valid() && !sameFile(walked.get(), opened.get())) fault();
}

// A pattern's own folder may be anything its user types; the tree is only made to hold those that
// stay in it by their spelling, through links or not.
bool folderInTree(const std::string& base) {
  if (base.starts_with('/')) return false;
  for (std::size_t start = 0; start < base.size();) {
    std::size_t slash = base.find('/', start);
    if (base.compare(start, slash - start, "..") == 0) return false;
    start = slash + 1;
  }
  return true;
}

void resolveOnTree(const std::u16string& pattern, const std::u16string& name, const std::string& base,
                   const std::string& full) {
  std::map<std::string, std::string> before = snapshot();
  Folder folder = patternFolder(pattern);

  // What the name reaches: refused exactly when the walk that stands in for openat2 leaves the
  // folder, and otherwise the same file, inside it.
  std::optional<FileStamp> reached;
  bool refused = false;
  try {
    reached = folder.stamp(name);
  } catch (const Failure&) {
    refused = true;
  }
  Descriptor baseFolder(::open(base.empty() ? "." : base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (baseFolder.valid()) {
    // The name that is the folder's own, "out/", is the folder itself.
    std::string rest = full.size() == base.size() && !base.empty() ? "." : full.substr(base.size());
    Descriptor walked(walkPath(baseFolder.get(), rest, O_PATH, 0, {.confined = true, .looking = {}}));
    int error = errno;
    if (refused != (!walked.valid() && error == EXDEV)) fault();
    if (reached.has_value() != walked.valid()) fault();
    if (reached && stampOfDescriptor(walked.get()).inode != reached->inode) fault();
  } else if (refused || reached) {
    fault();
  }
  if (reached && !filesIn(base.empty() ? "." : base).contains({reached->device, reached->inode})) fault();

  // What writing a page there makes or changes lies in the folder, and leaves no temporary file.
  try {
    PageWriter page(folder, name);
    page.text().line(u"page");
    page.commit();
  } catch (const Failure&) {
  }
  std::error_code missing;
  fs::path inside = fs::canonical(base.empty() ? "." : base, missing);
  std::map<std::string, std::string> after = snapshot();
  auto outside = [&](const std::string& path) { return missing || !within(path, inside.string()); };
  for (const auto& [path, held] : before) {
    auto now = after.find(path);
    if (outside(path) && (now == after.end() || now->second != held)) fault();
  }
  for (const auto& [path, held] : after) {
    if (temporary(path) && full.find(".folimar-") == std::string::npos) fault();
    // The pattern's own folders are made as typed, wherever its text leads.
    bool ownFolder = !missing && within(inside.string(), path);
    if (outside(path) && !before.contains(path) && !ownFolder) fault();
  }
}

// The pattern, then the field values, one a line.
void fuzzName(const std::uint8_t* data, std::size_t size) {
  std::u16string text = codepage::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  Table fields;
  std::size_t start = 0;
  std::size_t end = text.find(u'\n');
  std::u16string pattern = text.substr(0, end);
  for (std::size_t i = 1; end != std::u16string::npos && i < fields.size(); ++i) {
    start = end + 1;
    end = text.find(u'\n', start);
    fields[i] = text.substr(start, end == std::u16string::npos ? end : end - start);
  }

  std::u16string name;
  try {
    name = expandLine(pattern, fields, fields);
  } catch (const Failure&) {
    return;
  }
  std::string full = codepage::toUtf8(name);
  // The kernel counts a whole name against PATH_MAX, where the walk only sees its parts; and the
  // links of /proc lead to what no text names (a pipe, a deleted file), so the walk cannot follow.
  bool plain = full.find('\0') == std::string::npos && full.size() < PATH_MAX;
  if (plain && full.find("proc") == std::string::npos) compareWalkWithKernel(full);

  try {
    checkExpandedName(pattern, name);
  } catch (const Failure&) {
    return;
  }
  std::size_t tag = std::min(pattern.find(u"<&"), pattern.find(u"<%"));
  if (tag == std::u16string::npos) return;
  std::size_t slash = pattern.rfind(u'/', tag);
  std::string base = codepage::toUtf8(slash == std::u16string::npos ? u"" : pattern.substr(0, slash + 1));
  checkSpelling(base, full);
  if (plain && folderInTree(base)) resolveOnTree(pattern, name, base, full);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (startFolder() < 0) std::abort();
  // Made anew for every input, whatever the one before wrote into it.
  makeTree();
  if (::chdir((root() + "/work").c_str()) != 0) fault();
  fuzzName(data, size);
  if (::fchdir(startFolder()) != 0) std::abort();
  return 0;
}
