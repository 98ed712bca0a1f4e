#include "convert/folderlisting.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "files/folder.h"
#include "support/tempdir.h"
#include "text/codepage.h"

namespace folimar {
namespace {

namespace fs = std::filesystem;

using test::TempDir;
using test::writeFile;

const char* nameOf(Listed listed) {
  switch (listed) {
    case Listed::Unknown: return "Unknown";
    case Listed::Free: return "Free";
    case Listed::File: return "File";
  }
  return "?";
}

// Names asked in the order a database might give them: ascending, back again, the same twice,
// between and beyond the entries. Each is answered as the folder was when first asked about.
TEST(FolderListings, AnswersEachNameAsTheFolderWasWhenFirstAsked) {
  TempDir dir;
  fs::create_directories("pages/sub");
  for (const char* name : {"pages/b.html", "pages/d.html", "pages/f.html"}) writeFile(name, "page");
  fs::create_symlink("b.html", "pages/link.html");
  ASSERT_EQ(::mkfifo("pages/pipe.html", 0600), 0);
  const struct {
    std::u16string name;
    Listed expected;
  } cases[] = {
      {u"pages/b.html", Listed::File},
      {u"pages/d.html", Listed::File},
      {u"pages/e.html", Listed::Free},
      {u"pages/f.html", Listed::File},
      {u"pages/g.html", Listed::Free},
      {u"pages/a.html", Listed::Free},
      {u"pages/d.html", Listed::File},
      {u"pages/d.html", Listed::File},
      {u"pages/c.html", Listed::Free},
      {u"pages/b.html", Listed::File},
      {u"pages/link.html", Listed::Unknown},
      {u"pages/pipe.html", Listed::Unknown},
      {u"pages/sub", Listed::Unknown},
      {u"pages/", Listed::Unknown},
      {u"pages/..", Listed::Unknown},
      {u"none/x.html", Listed::Free},
      {u"b.html", Listed::Free},
      {u"pages", Listed::Unknown},
      // Made after the folder was listed: still free to the listing.
      {u"pages/made.html", Listed::Free},
  };
  FolderListings listings;
  for (const auto& c : cases) {
    SCOPED_TRACE(codepage::toUtf8(c.name));
    EXPECT_STREQ(nameOf(listings.look(Folder::working(), c.name)), nameOf(c.expected));
    if (c.name == u"pages/..") writeFile("pages/made.html", "made");
  }
}

// A file that two names (hard links, the folder spelled two ways) stand for is named by the first
// record that wrote either, under that record's name.
TEST(FolderListings, NamedGivesTheFirstRecordAndItsName) {
  TempDir dir;
  fs::create_directories("pages");
  writeFile("t.html", "template");
  writeFile("pages/other.html", "page");
  // ページ: a name outside ASCII comes back as it was spelled.
  const std::u16string kPage = u"pages/\u30da\u30fc\u30b8.html";
  fs::create_hard_link("t.html", codepage::toUtf8(kPage));
  fs::create_hard_link("t.html", "pages/late.html");
  std::optional<FileStamp> templateFile = stampOfName(u"t.html");
  ASSERT_TRUE(templateFile);

  FolderListings listings;
  std::optional<FileStamp> file;
  EXPECT_EQ(listings.look(Folder::working(), u"pages/other.html", file, 1), Listed::File);
  if (!file) GTEST_SKIP() << "listings on this file system do not give the inodes stat gives";
  file.reset();
  EXPECT_EQ(listings.look(Folder::working(), u"pages/late.html", file, 7), Listed::File);
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->sameFile(*templateFile));
  EXPECT_EQ(listings.look(Folder::working(), u"./" + kPage, file, 5), Listed::File);
  EXPECT_EQ(listings.look(Folder::working(), u"pages/late.html", file, 3), Listed::File);
  EXPECT_EQ(listings.look(Folder::working(), kPage, file, 4), Listed::File);

  FolderListings::FileKey key{templateFile->device, templateFile->inode};
  auto named = listings.named({key});
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named.at(key).record, 4u);
  EXPECT_EQ(codepage::toUtf8(named.at(key).name), codepage::toUtf8(kPage));

  EXPECT_EQ(listings.look(Folder::working(), u"./pages/late.html", file, 2), Listed::File);
  named = listings.named({key});
  EXPECT_EQ(named.at(key).record, 2u);
  EXPECT_EQ(codepage::toUtf8(named.at(key).name), "./pages/late.html");
  EXPECT_TRUE(listings.named({}).empty());
}

}  // namespace
}  // namespace folimar
