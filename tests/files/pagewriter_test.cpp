#include "files/pagewriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "files/folder.h"
#include "support/failuremessage.h"
#include "support/filestate.h"
#include "support/folders.h"
#include "support/tempdir.h"
#include "text/codepage.h"
#include "text/failure.h"

namespace folimar {
namespace {

using test::crlf;
using test::FileState;
using test::fileStateOf;
using test::setPastTimes;
using test::filesIn;
using test::readFile;
using test::TempDir;
using test::writeFile;

const std::string kNew = crlf({"new page"});

// How a page's bytes reach the writer: through text(), or as pieces kept elsewhere.
enum class Given { Text, Pieces };

// The page is "line" and CR LF. As pieces, it is cut at places that fall on, before and after
// the comparison's 16 KiB buffer, with an empty piece among them, as a list page's are.
void writePage(std::u16string_view name, const std::string& line = "new page", Listed listed = Listed::Unknown,
               Given given = Given::Text) {
  PageWriter page(Folder::working(), name, {}, listed);
  if (given == Given::Text) {
    page.text().bytes(line).endLine();
    page.commit();
    return;
  }
  const std::string bytes = line + "\r\n";
  page.commit([&](const std::function<void(std::string_view)>& take) {
    std::string_view rest = bytes;
    for (std::size_t size : {std::size_t{1}, std::size_t{0}, std::size_t{16383}, std::size_t{2}, std::size_t{40000}}) {
      std::size_t count = std::min(size, rest.size());
      take(rest.substr(0, count));
      rest.remove_prefix(count);
    }
    take(rest);
  });
}

struct stat lstatOf(const char* name) {
  struct stat info {};
  EXPECT_EQ(::lstat(name, &info), 0) << name;
  return info;
}

// A process-wide umask for one test, put back after it.
class Umask {
public:
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

private:
  mode_t old_;
};

// What the name "p.html" holds before the page is written, and what it holds after.
TEST(PageWriter, ReplacesOnlyRegularFilesKeepingTheirPermissions) {
  Umask mask(027);
  struct Case {
    const char* name;
    std::function<void()> before;
    mode_t type;               // of "p.html" itself afterwards
    mode_t permissions;        // of what "p.html" reaches afterwards
    const char* holdsThePage;  // the file that then holds the page
  };
  const Case cases[] = {
      {"Nothing", [] {}, S_IFREG, 0640, "p.html"},
      {"RegularFile",
       [] {
         writeFile("p.html", "old");
         ::chmod("p.html", 0604);
       },
       S_IFREG, 0604, "p.html"},
      {"ReadableByNoOne",
       [] {
         writeFile("p.html", "old");
         ::chmod("p.html", 0200);
       },
       S_IFREG, 0200, "p.html"},
      // The link stays a link, and the file it names takes the page, keeping its own permissions.
      {"LinkToAFile",
       [] {
         writeFile("target.html", "old");
         ::chmod("target.html", 0664);
         std::filesystem::create_symlink("target.html", "p.html");
       },
       S_IFLNK, 0664, "target.html"},
      {"DanglingLink", [] { std::filesystem::create_symlink("made.html", "p.html"); }, S_IFLNK, 0640, "made.html"},
  };
  // A listing that showed a regular file a moment ago changes nothing: the name is what counts.
  for (Given given : {Given::Text, Given::Pieces})
    for (Listed listed : {Listed::Unknown, Listed::File})
      for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(listed == Listed::File ? "listed as a file" : "not listed");
        SCOPED_TRACE(given == Given::Pieces ? "in pieces" : "through text()");
        TempDir dir;
        c.before();
        writePage(u"p.html", "new page", listed, given);
        EXPECT_EQ(lstatOf("p.html").st_mode & S_IFMT, c.type);
        struct stat reached {};
        ASSERT_EQ(::stat("p.html", &reached), 0);
        EXPECT_EQ(reached.st_mode & 07777, c.permissions);
        EXPECT_EQ(readFile(c.holdsThePage), kNew);
        std::set<std::string> expected{"p.html", c.holdsThePage};
        EXPECT_EQ(filesIn("."), expected) << "a temporary file is left";
      }
}

// A device takes the page as it comes: it is never replaced by a file, a character device made
// here standing in for /dev/null. A page over another user's file keeps that user as its owner.
TEST(PageWriter, DevicesAndOwnersAreKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a device and giving a file away need root";
  TempDir dir;
  ASSERT_EQ(::mknod("null", S_IFCHR | 0666, ::makedev(1, 3)), 0);
  writePage(u"null");
  struct stat device = lstatOf("null");
  EXPECT_TRUE(S_ISCHR(device.st_mode));
  EXPECT_EQ(device.st_rdev, ::makedev(1, 3));

  writeFile("theirs.html", "old");
  ASSERT_EQ(::chown("theirs.html", 1234, 5678), 0);
  ::chmod("theirs.html", 0640);
  writePage(u"theirs.html");
  struct stat theirs = lstatOf("theirs.html");
  EXPECT_EQ(theirs.st_uid, 1234u);
  EXPECT_EQ(theirs.st_gid, 5678u);
  EXPECT_EQ(theirs.st_mode & 07777, 0640u);
  EXPECT_EQ(readFile("theirs.html"), kNew);
  EXPECT_EQ(filesIn("."), (std::set<std::string>{"null", "theirs.html"}));
}

// A pipe is written in place: whoever reads it gets the page, and the pipe stays a pipe.
// Listed as a file, the name may hold a pipe by now: it is still written in place.
TEST(PageWriter, PipeIsWrittenInPlace) {
  for (Listed listed : {Listed::Unknown, Listed::File}) {
    SCOPED_TRACE(listed == Listed::File ? "listed as a file" : "not listed");
    TempDir dir;
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    // Opened for reading and writing, the pipe has a reader, so the page's open does not wait.
    int reader = ::open("pipe", O_RDWR | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    writePage(u"pipe", "new page", listed);
    char buffer[64];
    ssize_t got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    ASSERT_GT(got, 0);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), kNew);
    EXPECT_TRUE(S_ISFIFO(lstatOf("pipe").st_mode));
    EXPECT_EQ(filesIn("."), (std::set<std::string>{"pipe"}));
  }
}

// A reader that opened the old page before it was replaced reads the old page, whole.
TEST(PageWriter, ReaderOfTheOldPageReadsItWhole) {
  TempDir dir;
  const std::string old = crlf({std::string(200000, 'o')});
  writeFile("p.html", old);
  int reader = ::open("p.html", O_RDONLY);
  ASSERT_GE(reader, 0);
  char first[10];
  ASSERT_EQ(::read(reader, first, sizeof first), 10);
  writePage(u"p.html", std::string(300000, 'n'));
  std::string rest(old.size(), '\0');
  ssize_t got = ::pread(reader, rest.data(), rest.size(), 0);
  ::close(reader);
  EXPECT_EQ(rest.substr(0, static_cast<std::size_t>(got)), old);
  EXPECT_EQ(readFile("p.html"), crlf({std::string(300000, 'n')}));
}

// A page left without commit, as a failure in the middle of it leaves it, is never put in place,
// even when more than a buffer of it was written out: the old page stays, and no temporary file.
TEST(PageWriter, PageWithoutCommitLeavesTheOldOne) {
  for (const char* before : {"old page", ""}) {
    SCOPED_TRACE(before);
    TempDir dir;
    if (*before) writeFile("p.html", before);
    {
      PageWriter page(Folder::working(), u"p.html");
      page.text().bytes(std::string(200000, 'x')).endLine();
      page.text().flush();
    }
    EXPECT_EQ(filesIn("."), *before ? std::set<std::string>{"p.html"} : std::set<std::string>{});
    if (*before) {
      EXPECT_EQ(readFile("p.html"), before);
    }
  }
}

// A page whose name the listing showed free, larger than a buffer: it appears whole, with the
// permissions a new file gets, or, when the name was taken meanwhile, over what took it; without
// commit nothing appears. No temporary file is left either way.
TEST(PageWriter, NewPageAppearsWholeOrNotAtAll) {
  Umask mask(027);
  const std::string line(200000, 'n');
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
    bool commit;
    std::set<std::string> files;
    mode_t permissions;
  };
  const Case cases[] = {
      {"Free", [] {}, true, {"p.html"}, 0640},
      {"TakenByAFile",
       [] {
         writeFile("p.html", "taken");
         ::chmod("p.html", 0604);
       },
       true,
       {"p.html"},
       0604},
      {"NotCommitted", [] {}, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    {
      PageWriter page(Folder::working(), u"p.html", {}, Listed::Free);
      page.text().bytes(line).endLine();
      page.text().flush();
      c.meanwhile();
      if (c.commit) page.commit();
    }
    EXPECT_EQ(filesIn("."), c.files);
    if (c.commit) {
      EXPECT_EQ(readFile("p.html"), crlf({line}));
      EXPECT_EQ(lstatOf("p.html").st_mode & 0777, c.permissions);
    }
  }
}

// The check sees the file the name reaches, through a link as well, before anything is written;
// refused, everything stays as it was.
TEST(PageWriter, CheckSeesTheFileTheNameReaches) {
  TempDir dir;
  writeFile("input.txt", "input");
  std::filesystem::create_symlink("input.txt", "link.html");
  std::filesystem::create_hard_link("input.txt", "hard.html");
  std::optional<FileStamp> input = stampOfName(u"input.txt");
  ASSERT_TRUE(input);
  // Listed as a file (a hard link is one; a link put there since the listing is not), the name
  // is opened to be compared: the check sees what it reaches all the same, at the latest before
  // a differing page is put there.
  for (Listed listed : {Listed::Unknown, Listed::File}) {
    for (const char16_t* name : {u"link.html", u"hard.html"}) {
      SCOPED_TRACE(codepage::toUtf8(name));
      bool seen = false;
      auto refuse = [&](const FileStamp& stamp) {
        seen = stamp.sameFile(*input);
        throw Failure("refused");
      };
      EXPECT_THROW(
          {
            PageWriter page(Folder::working(), name, refuse, listed);
            page.text().bytes("page");
            page.commit();
          },
          Failure);
      EXPECT_TRUE(seen);
    }
  }
  EXPECT_EQ(readFile("input.txt"), "input");
  // A page whose bytes are the file's already writes nothing, so nothing needs refusing.
  {
    PageWriter same(
        Folder::working(), u"hard.html", [](const FileStamp&) { throw Failure("refused"); }, Listed::File);
    same.text().bytes("input");
    EXPECT_NO_THROW(same.commit());
  }
  EXPECT_EQ(readFile("input.txt"), "input");
  EXPECT_EQ(filesIn("."), (std::set<std::string>{"input.txt", "link.html", "hard.html"}));
}

// A name the folder's listing showed free may be taken by the time the page is put in place: what
// took it is then treated as if it had been there all along, check and all, and never replaced
// unseen.
TEST(PageWriter, NameTakenAfterTheListingIsTreatedAsBefore) {
  TempDir dir;
  writeFile("input.txt", "input");
  struct Case {
    const char* name;
    std::function<void()> takeName;
    bool refused;
  };
  const Case cases[] = {
      {"RegularFileKeepsItsPermissions",
       [] {
         writeFile("p.html", "taken");
         ::chmod("p.html", 0604);
       },
       false},
      {"LinkToAnInputIsRefused", [] { std::filesystem::create_symlink("input.txt", "p.html"); }, true},
  };
  std::optional<FileStamp> input = stampOfName(u"input.txt");
  ASSERT_TRUE(input);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("p.html");
    auto notTheInput = [&](const FileStamp& stamp) {
      if (stamp.sameFile(*input)) throw Failure("refused");
    };
    PageWriter page(Folder::working(), u"p.html", notTheInput, Listed::Free);
    page.text().bytes("new page").endLine();
    c.takeName();
    if (c.refused) {
      EXPECT_THROW(page.commit(), Failure);
    } else {
      page.commit();
    }
  }
  EXPECT_EQ(readFile("input.txt"), "input");
  EXPECT_TRUE(std::filesystem::is_symlink("p.html"));
  EXPECT_EQ(filesIn("."), (std::set<std::string>{"input.txt", "p.html"})) << "no temporary file";

  std::filesystem::remove("p.html");
  {
    PageWriter page(Folder::working(), u"p.html", {}, Listed::Free);
    page.text().bytes("new page").endLine();
    writeFile("p.html", "taken");
    ::chmod("p.html", 0604);
    page.commit();
  }
  EXPECT_EQ(readFile("p.html"), kNew);
  EXPECT_EQ(lstatOf("p.html").st_mode & 0777, 0604u);

  // A pipe that took the name gets the page, and stays a pipe.
  std::filesystem::remove("p.html");
  PageWriter page(Folder::working(), u"p.html", {}, Listed::Free);
  page.text().bytes("new page").endLine();
  ASSERT_EQ(::mkfifo("p.html", 0600), 0);
  int reader = ::open("p.html", O_RDWR | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  page.commit();
  char buffer[64];
  ssize_t got = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  ASSERT_GT(got, 0);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), kNew);
  EXPECT_TRUE(S_ISFIFO(lstatOf("p.html").st_mode));
}

// A regular file that holds the page's bytes already is left as it is; one that differs in any
// byte, or in length, is replaced. The old file has a second name, an attribute and old times, its
// access time no later than its modification, which a read would move on.
TEST(PageWriter, FileHoldingThePageIsLeftUntouched) {
  const std::string big(200000, 'b');  // more than a buffer of the writer and of the comparison
  const std::string bigOtherEnd = big.substr(0, big.size() - 1) + "c";
  // With its line end, a page of exactly one 16 KiB buffer: a longer file shows only past it.
  const std::string wholeBuffer(16382, 'w');
  struct Case {
    const char* name;
    std::string before;  // the file's bytes
    std::string line;    // the page: this line and a line end
    mode_t permissions;
    bool untouched;
  };
  const Case cases[] = {
      {"SameBytes", kNew, "new page", 0644, true},
      {"SameBytesOfABigPage", crlf({big}), big, 0644, true},
      {"SameBytesReadOnly", kNew, "new page", 0444, true},
      {"OneByteOtherAtTheSameLength", crlf({"new pagf"}), "new page", 0644, false},
      {"OneByteOtherAtTheEndOfABigPage", crlf({bigOtherEnd}), big, 0644, false},
      {"Shorter", crlf({"new pag"}), "new page", 0644, false},
      {"Longer", kNew + "x", "new page", 0644, false},
      {"LongerThanABigPage", crlf({big}) + "x", big, 0644, false},
      {"LongerThanAPageOfAWholeBuffer", crlf({wholeBuffer}) + "x", wholeBuffer, 0644, false},
      {"Empty", "", "new page", 0644, false},
      {"LineEndOnly", "\r\n", "", 0644, true},
  };
  for (Given given : {Given::Text, Given::Pieces})
    for (Listed listed : {Listed::Unknown, Listed::File}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(listed == Listed::File ? "listed as a file" : "not listed");
        SCOPED_TRACE(given == Given::Pieces ? "in pieces" : "through text()");
        TempDir dir;
        writeFile("p.html", c.before);
        std::filesystem::create_hard_link("p.html", "second.html");
        bool attribute = ::setxattr("p.html", "user.note", "kept", 4, 0) == 0;
        setPastTimes("p.html");
        ASSERT_EQ(::chmod("p.html", c.permissions), 0);
        FileState before = fileStateOf("p.html");
        const timespec accessed = lstatOf("p.html").st_atim;

        writePage(u"p.html", c.line, listed, given);

        // Before the test reads the page itself: comparing it is no access of the page.
        if (c.untouched) {
          const timespec after = lstatOf("p.html").st_atim;
          EXPECT_TRUE(after.tv_sec == accessed.tv_sec && after.tv_nsec == accessed.tv_nsec) << "access time";
        }
        EXPECT_EQ(readFile("p.html"), crlf({c.line}));
        EXPECT_EQ(lstatOf("p.html").st_mode & 07777, c.permissions);
        EXPECT_EQ(filesIn("."), (std::set<std::string>{"p.html", "second.html"})) << "a temporary file is left";
        if (c.untouched) {
          EXPECT_TRUE(fileStateOf("p.html") == before);
          if (attribute) {
            char value[8] = {};
            EXPECT_EQ(::getxattr("p.html", "user.note", value, sizeof value), 4);
            EXPECT_EQ(std::string(value), "kept");
          }
        } else {
          EXPECT_NE(lstatOf("p.html").st_ino, before.inode);
          EXPECT_EQ(readFile("second.html"), c.before) << "the other name keeps the old file";
        }
      }
    }
}

// What the listing showed as a file may be another thing by the time the page is compared with
// it: a folder is refused as it would have been at the listing, and stays.
TEST(PageWriter, FolderWhereTheListingSawAFileIsRefused) {
  TempDir dir;
  std::filesystem::create_directory("p.html");
  std::string message = test::failureMessage([] { writePage(u"p.html", "page", Listed::File); });
  EXPECT_NE(message.find("「p.html」 を作成できません"), std::string::npos) << message;
  EXPECT_TRUE(std::filesystem::is_directory("p.html"));
  EXPECT_EQ(filesIn("."), std::set<std::string>{"p.html"});
}

// A page that differs from a file its owner made read-only is refused, as it was when pages were
// written in place, and the file stays as it is.
TEST(PageWriter, ReadOnlyFileThatDiffersIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  TempDir dir;
  writeFile("p.html", "old");
  ::chmod("p.html", 0444);
  std::string message = test::failureMessage([] { writePage(u"p.html"); });
  EXPECT_NE(message.find("「p.html」 を作成できません"), std::string::npos) << message;
  EXPECT_EQ(readFile("p.html"), "old");
  EXPECT_EQ(filesIn("."), std::set<std::string>{"p.html"});
}

// A page left without commit, or given up in a failure, never touches the file it would have
// been compared with.
TEST(PageWriter, PageWithoutCommitLeavesTheFileItWasComparedWith) {
  TempDir dir;
  writeFile("p.html", "old");
  FileState before = fileStateOf("p.html");
  {
    PageWriter page(Folder::working(), u"p.html", {}, Listed::File);
    page.text().bytes(std::string(200000, 'x')).endLine();
    page.text().flush();
  }
  EXPECT_EQ(readFile("p.html"), "old");
  EXPECT_TRUE(fileStateOf("p.html") == before);
  EXPECT_EQ(filesIn("."), std::set<std::string>{"p.html"});
}

// The temporary file a page is written into can be read by no one else while it is written, and
// takes the page's permission bits only when the page is whole.
TEST(PageWriter, TemporaryFileIsPrivateUntilThePageIsWhole) {
  Umask mask(022);
  const struct {
    const char* name;
    int before;  // the old page's permission bits, or -1 for none
    mode_t after;
  } cases[] = {
      {"NewPage", -1, 0644},
      {"PrivatePage", 0600, 0600},
      {"GroupPage", 0640, 0640},
      {"OpenPage", 0666, 0666},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.before >= 0) {
      writeFile("p.html", "old");
      ASSERT_EQ(::chmod("p.html", static_cast<mode_t>(c.before)), 0);
    }
    {
      PageWriter page(Folder::working(), u"p.html");
      page.text().bytes(std::string(100000, 'x'));
      page.text().flush();
      std::set<std::string> during = filesIn(".");
      during.erase("p.html");
      // A page over a file it can read is made in memory and compared first: its temporary file
      // is made, written and given its mode within commit(), by the same code as a new page's.
      ASSERT_EQ(during.size(), c.before >= 0 ? 0u : 1u);
      if (c.before < 0) {
        const std::string& temporary = *during.begin();
        EXPECT_TRUE(temporary.starts_with(".folimar-" + std::to_string(::getpid()) + "-")) << temporary;
        EXPECT_EQ(lstatOf(temporary.c_str()).st_mode & 07777, 0600u);
      }
      page.commit();
    }
    EXPECT_EQ(lstatOf("p.html").st_mode & 07777, c.after);
    EXPECT_EQ(readFile("p.html"), std::string(100000, 'x'));
    EXPECT_EQ(filesIn("."), std::set<std::string>{"p.html"});
  }
}

// Kernels before 6.10 link a file by its descriptor alone only for a privileged run: the others
// link it through /proc. The child refuses both that and renaming, as such a kernel would the
// first for an ordinary user, so the page can only come by the link through /proc.
[[noreturn]] void writeWhereOnlyProcLinks(const char* name) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_EMPTY_PATH, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOENT),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
    std::_Exit(2);
  try {
    writePage(codepage::fromUtf8(name), "new page", Listed::Free);
    writePage(codepage::fromUtf8(name) + u"2", "new page", Listed::Free);
  } catch (const Failure& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    std::_Exit(1);
  }
  std::_Exit(0);
}

TEST(PageWriterDeathTest, NewPageIsLinkedThroughProcWhereTheDescriptorAloneIsRefused) {
  TempDir dir;
  EXPECT_EXIT(writeWhereOnlyProcLinks("p.html"), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(readFile("p.html"), kNew);
  EXPECT_EQ(readFile("p.html2"), kNew);
  EXPECT_EQ(filesIn("."), (std::set<std::string>{"p.html", "p.html2"}));
}

// A page the run may write in a folder where it may not make a file (a web root whose pages the
// group writes, a sticky folder holding another user's page) is written into the file there.
// Root may make files anywhere, so the writing is done by a child that gives up root first.
[[noreturn]] void writeAsAnotherUser(const char* name) {
  if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(2);
  try {
    writePage(codepage::fromUtf8(name));
  } catch (const Failure& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    std::_Exit(1);
  }
  std::_Exit(0);
}

TEST(PageWriterDeathTest, PageInAFolderThatTakesNoNewFileIsWrittenInPlace) {
  TempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  const struct {
    const char* folder;
    mode_t folderMode;
    bool page;  // a page the other user may write is there
    bool written;
  } cases[] = {
      {"closed", 0555, true, true},
      {"sticky", 01777, true, true},
      {"empty", 0555, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    std::string page = std::string(c.folder) + "/p.html";
    std::filesystem::create_directory(c.folder);
    if (c.page) {
      writeFile(page, "old page");
      ::chmod(page.c_str(), 0666);
    }
    ::chmod(c.folder, c.folderMode);
    if (c.folderMode & S_ISVTX && ::geteuid() != 0) continue;  // the page must be another user's
    ino_t before = c.page ? lstatOf(page.c_str()).st_ino : 0;
    if (c.written) {
      EXPECT_EXIT(writeAsAnotherUser(page.c_str()), ::testing::ExitedWithCode(0), "");
      EXPECT_EQ(readFile(page), kNew);
      EXPECT_EQ(lstatOf(page.c_str()).st_ino, before);
      EXPECT_EQ(lstatOf(page.c_str()).st_mode & 07777, 0666u);
    } else {
      EXPECT_EXIT(writeAsAnotherUser(page.c_str()), ::testing::ExitedWithCode(1), "を作成できません");
    }
    ::chmod(c.folder, 0755);
    EXPECT_EQ(filesIn(c.folder), c.page ? std::set<std::string>{"p.html"} : std::set<std::string>{});
  }
}

// Another user's page that holds the page's bytes already is compared and left as it is, though
// the run may not keep its access time, nor write it, nor make a file beside it.
TEST(PageWriterDeathTest, AnotherUsersPageHoldingThePageIsLeftAsItIs) {
  if (::geteuid() != 0) GTEST_SKIP() << "the page must be another user's";
  TempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  std::filesystem::create_directory("closed");
  writeFile("closed/p.html", kNew);
  ::chmod("closed/p.html", 0644);
  ::chmod("closed", 0755);
  FileState before = fileStateOf("closed/p.html");
  EXPECT_EXIT(writeAsAnotherUser("closed/p.html"), ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(fileStateOf("closed/p.html") == before);
  EXPECT_EQ(readFile("closed/p.html"), kNew);
}

// A page whose group the run cannot give it (not one of the run's groups) becomes the run's
// group's, which then gets no more than others had: a page its old group could read is not
// opened to the run's group.
TEST(PageWriterDeathTest, GroupThatCannotBeKeptGetsNoMoreThanOthers) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to a group the run is not in needs root";
  TempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  const struct {
    const char* name;
    mode_t before;
    mode_t after;
  } cases[] = {
      {"g.html", 0640, 0600},
      {"go.html", 0664, 0644},
      {"o.html", 0606, 0606},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(c.name, "old");
    ASSERT_EQ(::chown(c.name, 65534, 0), 0);
    ASSERT_EQ(::chmod(c.name, c.before), 0);
    EXPECT_EXIT(writeAsAnotherUser(c.name), ::testing::ExitedWithCode(0), "");
    struct stat after = lstatOf(c.name);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
    EXPECT_EQ(after.st_mode & 07777, c.after);
    EXPECT_EQ(readFile(c.name), kNew);
  }
}

// Another working folder's run whose pages are named like this run's log: the log, locked while
// its run writes it, is never replaced by a page.
TEST(PageWriter, LogThatAnotherRunWritesIsNotReplaced) {
  TempDir dir;
  writeFile("run.log", "the other run's log");
  ino_t before = lstatOf("run.log").st_ino;
  {
    TextWriter log(u"run.log", TextWriter::Open::Locked);
    std::string message = test::failureMessage([] { writePage(u"run.log"); });
    EXPECT_NE(message.find("「run.log」 は別の変換が書き込み中の変換ログです"), std::string::npos) << message;
    EXPECT_EQ(readFile("run.log"), "the other run's log");
    EXPECT_EQ(lstatOf("run.log").st_ino, before);
  }
  writePage(u"run.log");
  EXPECT_EQ(readFile("run.log"), kNew);
  EXPECT_EQ(filesIn("."), std::set<std::string>{"run.log"});
}

// The same for a log its user may write but not read, from a run that is not root.
[[noreturn]] void refusedAsAnotherUser(const char* name) {
  if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(2);
  std::string message = test::failureMessage([&] { writePage(codepage::fromUtf8(name)); });
  std::_Exit(message.find("別の変換が書き込み中の変換ログです") != std::string::npos ? 0 : 1);
}

TEST(PageWriterDeathTest, WriteOnlyLogThatAnotherRunWritesIsNotReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "the log must be another user's, locked by its run";
  TempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  writeFile("run.log", "the other run's log");
  ASSERT_EQ(::chmod("run.log", 0222), 0);
  TextWriter log(u"run.log", TextWriter::Open::Locked);
  EXPECT_EXIT(refusedAsAnotherUser("run.log"), ::testing::ExitedWithCode(0), "");
  ::chmod("run.log", 0644);
  EXPECT_EQ(readFile("run.log"), "the other run's log");
}

TEST(PageWriter, NamesThatHoldNoPage) {
  TempDir dir;
  std::filesystem::create_directory("folder");
  writeFile("file", "f");
  const struct {
    std::u16string name;
    const char* named;
  } cases[] = {
      {u"folder", "「folder」 を作成できません（フォルダーです）"},
      {u"folder/", "「folder/」 を作成できません（フォルダーです）"},
      {u"file/p.html", "「file/p.html」 を作成できません（途中の名前がフォルダーではありません）"},
      {u"", "ファイル名が空"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    std::string message = test::failureMessage([&] { PageWriter page(Folder::working(), c.name); });
    EXPECT_NE(message.find(c.named), std::string::npos) << message;
  }
  EXPECT_EQ(filesIn("folder"), std::set<std::string>{});
  EXPECT_EQ(readFile("file"), "f");
}

}  // namespace
}  // namespace folimar
