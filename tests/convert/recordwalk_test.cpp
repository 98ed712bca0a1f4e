#include "convert/recordwalk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/failuremessage.h"
#include "support/tempdir.h"
#include "text/codepage.h"
#include "text/failure.h"

namespace folimar {
namespace {

using test::failureMessage;
using test::TempDir;
using test::writeFile;

std::string utf8(const std::u16string& text) { return codepage::toUtf8(text); }

// Writes down every step the walk tells its reader, and every failure it goes on from, in order.
class Transcript final : public RecordVisitor, public WalkFailures {
public:
  explicit Transcript(std::uint64_t stopBefore = 0) : stopBefore_(stopBefore) {}

  void failed(const Failure&, const std::string& place) override { steps.push_back("failed at " + place); }

  bool goOn(RecordWalk& walk, bool more) override {
    steps.push_back(more ? "go on" : "go on, no more");
    return !(more && walk.record() + 1 == stopBefore_);
  }
  void recordBegins(RecordWalk& walk) override {
    steps.push_back("record " + std::to_string(walk.record()) + " on line " + utf8(walk.line()));
  }
  void itemsRead(RecordWalk& walk) override {
    std::string items = "items";
    for (int i = 1; i <= walk.itemsRead(); ++i)
      items += " " + walk.item(i) + (walk.itemEnd(i) == ItemEnd::LineEnd ? "$" : ",");
    steps.push_back(items);
  }
  void pageNamed(RecordWalk& walk) override { steps.push_back("page " + utf8(walk.pageName())); }
  void templateNamed(RecordWalk& walk) override { steps.push_back("template " + utf8(walk.templateName())); }
  void record(RecordWalk& walk) override {
    steps.push_back("named record " + utf8(walk.fields()[0]) + " at " + walk.place());
  }
  void end(RecordWalk&) override { steps.push_back("end"); }

  std::vector<std::string> steps;

private:
  std::uint64_t stopBefore_;
};

struct WalkCase {
  const char* what;
  std::string database;
  double fieldCount;
  std::u16string outputPattern;
  std::uint64_t stopBefore;
  std::vector<std::string> steps;
};

// Each reader hears of each record in the same order, failures it goes on from included: a
// refused name skips only its record, a record cut short by the end of the database ends the
// walk, and so do titles the tables cannot hold.
TEST(RecordWalkTest, TellsEachStepInOrder) {
  const std::string record1 = "データベース「db.csv」 のレコード 1、ログの DB Line: 2";
  const std::string record2 = "データベース「db.csv」 のレコード 2、ログの DB Line: 3";
  const WalkCase cases[] = {
      {"two records",
       "A,B\r\nx,t.html\r\ny,u.html\r\n",
       2,
       u"p/<%1>.html",
       0,
       {"record 0 on line 1", "items A, B$", "go on", "record 1 on line 2", "items x, t.html$", "page p/x.html",
        "template t.html", "named record 1 at " + record1, "go on", "record 2 on line 3", "items y, u.html$",
        "page p/y.html", "template u.html", "named record 2 at " + record2, "go on, no more", "end"}},
      {"a refused name",
       "A,B\r\n..,t.html\r\ny,t.html\r\n",
       2,
       u"p/<%1>/x.html",
       0,
       {"record 0 on line 1", "items A, B$", "go on", "record 1 on line 2", "items .., t.html$", "page p/../x.html",
        "failed at " + record1, "go on", "record 2 on line 3", "items y, t.html$", "page p/y/x.html", "template t.html",
        "named record 2 at " + record2, "go on, no more", "end"}},
      {"a record cut short",
       "A,B\r\nx,t.html\r\ny",
       2,
       u"<%1>",
       0,
       {"record 0 on line 1", "items A, B$", "go on", "record 1 on line 2", "items x, t.html$", "page x",
        "template t.html", "named record 1 at " + record1, "go on", "record 2 on line 3", "items y$",
        "failed at " + record2, "end"}},
      {"titles the tables cannot hold",
       "A,B\r\n",
       101,
       u"<%1>",
       0,
       {"record 0 on line 1", "failed at データベース「db.csv」 の見出しレコード", "end"}},
      {"a reader that stops",
       "A,B\r\nx,t.html\r\ny,t.html\r\n",
       2,
       u"<%1>",
       2,
       {"record 0 on line 1", "items A, B$", "go on", "record 1 on line 2", "items x, t.html$", "page x",
        "template t.html", "named record 1 at " + record1, "go on"}},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile("db.csv", c.database);
    RunFiles run{u"db.csv", c.fieldCount, u"<%2>", c.outputPattern, {}};
    RecordWalk walk(run, u"run.log", {});
    Transcript transcript(c.stopBefore);
    walk.walk(transcript, {&transcript});
    EXPECT_EQ(transcript.steps, c.steps);
  }
}

// The conversion's way: the first failure ends the walk, with its place on a line of its own.
TEST(RecordWalkTest, StoppingAtTheFirstFailureAddsItsPlace) {
  TempDir dir;
  writeFile("db.csv", "A\r\n../x\r\nfine\r\n");
  RunFiles run{u"db.csv", 1, u"t.html", u"p/<%1>", {}};
  RecordWalk walk(run, u"run.log", {});
  Transcript transcript;
  StopAtFirstFailure failures;
  std::string message = failureMessage([&] { walk.walk(failures, {&transcript}); });
  EXPECT_TRUE(message.ends_with("\n（データベース「db.csv」 のレコード 1、ログの DB Line: 2）")) << message;
  EXPECT_EQ(transcript.steps.back(), "page p/../x");
}

// A reader that looks only at the names has only the fields they are made from decoded, unless a
// value of one of those holds a "<", which can bring any field into the name.
TEST(RecordWalkTest, DecodesWhatTheReadersLookAt) {
  class Names final : public RecordVisitor {
  public:
    explicit Names(bool readsFields) : readsFields_(readsFields) {}
    bool readsFields() const override { return readsFields_; }
    void record(RecordWalk& walk) override {
      seen.push_back(utf8(walk.pageName()) + " " + utf8(walk.fields()[2]) + " " + utf8(walk.titles()[0]));
    }
    std::vector<std::string> seen;

  private:
    bool readsFields_;
  };

  TempDir dir;
  writeFile("db.csv", "Name,Note\r\na,one\r\n<%2>,two.html\r\nc,three\r\n");
  RunFiles run{u"db.csv", 2, u"t.html", u"<%1>", {}};
  const std::pair<bool, std::vector<std::string>> cases[] = {
      {false, {"a  db.csv", "two.html two.html db.csv", "c two.html db.csv"}},
      {true, {"a one db.csv", "two.html two.html db.csv", "c three db.csv"}},
  };
  for (const auto& [readsFields, seen] : cases) {
    SCOPED_TRACE(readsFields);
    RecordWalk walk(run, u"run.log", {});
    Names names(readsFields);
    StopAtFirstFailure failures;
    walk.walk(failures, {&names});
    EXPECT_EQ(names.seen, seen);
  }
}

// A database that cannot be read twice is spooled by the first walk, and the walk after it
// reads the spool: the pipe is gone by then.
TEST(RecordWalkTest, SpoolsAPipeForTheWalkAfter) {
  TempDir dir;
  ASSERT_EQ(::mkfifo("db.fifo", 0600), 0);
  std::thread writer([] { writeFile("db.fifo", "Name\r\na\r\nb\r\n"); });
  RunFiles run{u"db.fifo", 1, u"t.html", u"<%1>.html", {}};
  Descriptor spool;
  std::vector<std::vector<std::string>> walks;
  for (int round = 0; round < 2; ++round) {
    RecordWalk walk(run, u"run.log", {}, &spool);
    if (round == 0) {
      writer.join();
      std::filesystem::remove("db.fifo");
    }
    Transcript transcript;
    walk.walk(transcript, {&transcript});
    walks.push_back(transcript.steps);
    EXPECT_TRUE(spool.valid());
  }
  const std::string place = "データベース「db.fifo」 のレコード ";
  const std::vector<std::string> steps = {"record 0 on line 1",
                                          "items Name$",
                                          "go on",
                                          "record 1 on line 2",
                                          "items a$",
                                          "page a.html",
                                          "template t.html",
                                          "named record 1 at " + place + "1、ログの DB Line: 2",
                                          "go on",
                                          "record 2 on line 3",
                                          "items b$",
                                          "page b.html",
                                          "template t.html",
                                          "named record 2 at " + place + "2、ログの DB Line: 3",
                                          "go on, no more",
                                          "end"};
  EXPECT_EQ(walks[0], steps);
  EXPECT_EQ(walks[1], steps);
}

// The files the run reads are known before a record is read, the log among them, and a template
// that is the log is refused by name.
TEST(RecordWalkTest, KnowsTheFilesTheRunReads) {
  TempDir dir;
  writeFile("db.csv", "A\r\n");
  writeFile("m.txt", "@@\r\nblock\r\n");
  writeFile("run.log", "");
  writeFile("other.txt", "");
  RunFiles run{u"db.csv", 1, u"t.html", u"<%1>", {}};
  run.replacements.extextfile[3] = u"m.txt";
  FileStamp log = *stampOfName(u"run.log");
  RecordWalk walk(run, u"run.log", log);
  for (const char16_t* name : {u"db.csv", u"m.txt", u"run.log"}) {
    SCOPED_TRACE(utf8(name));
    EXPECT_TRUE(walk.reads().holds(*stampOfName(name)));
  }
  EXPECT_FALSE(walk.reads().holds(*stampOfName(u"other.txt")));
  EXPECT_EQ(failureMessage([&] { walk.refuseLogAsTemplate(u"t.html", log); }),
            "テンプレート「t.html」 は変換ログ「run.log」 と同じファイルです（テンプレートとして読めません）");
  EXPECT_NO_THROW(walk.refuseLogAsTemplate(u"other.txt", *stampOfName(u"other.txt")));
}

}  // namespace
}  // namespace folimar
