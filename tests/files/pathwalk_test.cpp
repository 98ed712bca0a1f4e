#include "files/pathwalk.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "files/descriptor.h"
#include "files/filestamp.h"
#include "support/tempdir.h"
#include "text/codepage.h"

namespace folimar {
namespace {

using Looked = std::vector<std::pair<std::string, std::string>>;  // folder, entry

// tpl/f.txt, tpl/sub/g.txt, cur -> tpl, abs -> (tpl, absolute), chain -> cur/sub, loop -> loop
void makeTree() {
  namespace fs = std::filesystem;
  fs::create_directories("tpl/sub");
  test::writeFile("tpl/f.txt", "f");
  test::writeFile("tpl/sub/g.txt", "g");
  fs::create_directory_symlink("tpl", "cur");
  fs::create_directory_symlink(fs::absolute("tpl"), "abs");
  fs::create_directory_symlink("cur/sub", "chain");
  fs::create_symlink("loop", "loop");
}

// The name of the tree's folder that fd is open on.
std::string folderName(int fd) {
  FileStamp folder = stampOfDescriptor(fd);
  for (const char* name : {".", "tpl", "tpl/sub", "/"}) {
    if (stampOfName(codepage::fromUtf8(name))->sameFile(folder)) return name;
  }
  return "(elsewhere)";
}

// The walk reaches what the kernel reaches, and looks up, in order, every entry the kernel does.
TEST(PathWalk, ReachesWhatTheKernelReachesLookingUpEveryEntry) {
  test::TempDir dir;
  makeTree();
  // An absolute link starts again from "/", through every folder above this one.
  Looked throughAbs{{".", "abs"}};
  std::string above = "/";
  for (const auto& part : std::filesystem::absolute("tpl").relative_path()) {
    throughAbs.emplace_back(above == "/" ? "/" : above == dir.path().string() ? "." : "(elsewhere)", part.string());
    above = (std::filesystem::path(above) / part).string();
  }
  throughAbs.emplace_back("tpl", "sub");
  const struct {
    std::string path;
    Looked looked;
  } cases[] = {
      {"tpl/f.txt", {{".", "tpl"}, {"tpl", "f.txt"}}},
      {"cur/f.txt", {{".", "cur"}, {".", "tpl"}, {"tpl", "f.txt"}}},
      {"cur/../tpl/f.txt", {{".", "cur"}, {".", "tpl"}, {"tpl", ".."}, {".", "tpl"}, {"tpl", "f.txt"}}},
      {"chain/g.txt", {{".", "chain"}, {".", "cur"}, {".", "tpl"}, {"tpl", "sub"}, {"tpl/sub", "g.txt"}}},
      {"chain/../f.txt",
       {{".", "chain"}, {".", "cur"}, {".", "tpl"}, {"tpl", "sub"}, {"tpl/sub", ".."}, {"tpl", "f.txt"}}},
      {"abs/sub/./", throughAbs},
      {"tpl//sub/", {{".", "tpl"}, {"tpl", "sub"}}},
      {"tpl/f.txt/", {{".", "tpl"}, {"tpl", "f.txt"}}},  // not a folder
      {"tpl/none", {{".", "tpl"}, {"tpl", "none"}}},
      {"none/f.txt", {{".", "none"}}},
      {"loop", Looked(41, {".", "loop"})},  // the kernel's limit of 40 links
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Looked looked;
    PathWalk how;
    how.looking = [&](int folder, const std::string& entry) { looked.emplace_back(folderName(folder), entry); };
    Descriptor walked(walkPath(AT_FDCWD, c.path, O_PATH, 0, how));
    int walkError = errno;
    Descriptor opened(::open(c.path.c_str(), O_PATH | O_CLOEXEC));
    int openError = errno;
    ASSERT_EQ(walked.valid(), opened.valid());
    if (opened.valid()) {
      EXPECT_TRUE(stampOfDescriptor(walked.get()).sameFile(stampOfDescriptor(opened.get())));
    } else {
      EXPECT_EQ(walkError, openError);
    }
    EXPECT_EQ(looked, c.looked);
  }
}

}  // namespace
}  // namespace folimar
