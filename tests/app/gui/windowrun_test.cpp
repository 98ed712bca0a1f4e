// A conversion started from the settings window runs beside the windows: after half a second the
// progress window comes up, the settings window goes on answering, and 中止 stops the run after
// a whole page. The runs are held up by a FIFO that the test writes when it is ready.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/gui/frmprogress.h"
#include "app/gui/frmsetting.h"
#include "recording_desktop.h"
#include "support/tempdir.h"
#include "window_helpers.h"

namespace folimar {
namespace {

using namespace Qt::StringLiterals;
using gui::FrmProgress;
using gui::FrmSetting;
using test::control;
using test::crlf;
using test::fileExists;
using test::readFile;
using test::TempDir;
using test::waitUntil;
using test::writeFile;

// A FIFO written as a slow program writes it: opened when the run opens it, head written at once,
// the rest only once the test lets it go.
class SlowWriter {
public:
  SlowWriter(const std::string& name, std::string head, std::string rest) : name_(name) {
    if (::mkfifo(name.c_str(), 0600) != 0) throw std::runtime_error("cannot make the FIFO " + name);
    thread_ = std::thread([this, head = std::move(head), rest = std::move(rest), go = go_.get_future()] {
      // Should the run have let go of its end, a write fails here instead of ending the tests.
      sigset_t pipeSignal;
      sigemptyset(&pipeSignal);
      sigaddset(&pipeSignal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
      int fd = ::open(name_.c_str(), O_WRONLY);
      opened_ = true;
      writeAll(fd, head);
      go.wait();
      writeAll(fd, rest);
      ::close(fd);
    });
  }
  SlowWriter(const SlowWriter&) = delete;
  SlowWriter& operator=(const SlowWriter&) = delete;

  ~SlowWriter() {
    letGo();
    // A run that never opened the FIFO leaves the writer waiting for a reader: this is one.
    int reader = opened_ ? -1 : ::open(name_.c_str(), O_RDONLY | O_NONBLOCK);
    thread_.join();
    if (reader >= 0) ::close(reader);
  }

  void letGo() {
    if (!letGo_.exchange(true)) go_.set_value();
  }

private:
  static void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t written = ::write(fd, bytes.data(), bytes.size());
      if (written <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  std::string name_;
  std::promise<void> go_;
  std::atomic<bool> letGo_{false};
  std::atomic<bool> opened_{false};
  std::thread thread_;
};

std::string settingsFile(const std::string& db, const std::string& count, const std::string& tpl,
                         const std::string& out, const std::string& log) {
  return crlf({"dbfilename = " + db, "dbfieldnum = " + count, "temfilename = " + tpl, "outfilename = " + out,
               "logfilename = " + log});
}

// Notes each time a window of the given name is shown.
class ShowCounter : public QObject {
public:
  explicit ShowCounter(QString name) : name_(std::move(name)) { QApplication::instance()->installEventFilter(this); }
  ~ShowCounter() override { QApplication::instance()->removeEventFilter(this); }
  int shown = 0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->objectName() == name_) ++shown;
    return false;
  }

private:
  QString name_;
};

// Counts the paint events that reach a widget.
class PaintCounter : public QObject {
public:
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  int painted = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++painted;
    return false;
  }
};

class WindowRunTest : public ::testing::Test {
protected:
  void open() {
    window = std::make_unique<FrmSetting>(desktop);
    ASSERT_TRUE(test::showActive(*window));
  }
  void pressStart() { QTest::mouseClick(control<QPushButton>(*window, "cmdStart"), Qt::LeftButton); }
  // The progress window while it is shown, or null.
  FrmProgress* progressWindow() const {
    auto* progress = window->findChild<FrmProgress*>();
    return progress && progress->isVisible() ? progress : nullptr;
  }
  QString pagesLine() const { return control<QLabel>(*progressWindow(), "lblPages")->text(); }
  bool waitForTheEnd(QSignalSpy& ended) {
    return waitUntil([&] { return !ended.isEmpty(); });
  }

  TempDir dir;
  test::RecordingDesktop desktop;
  std::unique_ptr<FrmSetting> window;
};

// The database comes through a pipe whose writer holds back all but the title: the progress
// window comes up after half a second with a busy bar, the settings window still paints, and a
// second 変換開始 pressed before the window came starts nothing.
TEST_F(WindowRunTest, LongRunShowsTheProgressWindowAndTheWindowAnswers) {
  writeFile("tpl.html", crlf({"<p><%1>:<%2></p>"}));
  writeFile("folimar.ini", settingsFile("list.fifo", "2", "tpl.html", "out<%0*2>.html", ""));
  SlowWriter database("list.fifo", crlf({"Name,Price"}), crlf({"apple,120", "pear,80"}));
  open();
  QSignalSpy ended(window.get(), &FrmSetting::conversionEnded);

  pressStart();
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  pressStart();
  QTest::qWait(300);
  EXPECT_EQ(progressWindow(), nullptr) << "before half a second";

  ASSERT_TRUE(waitUntil([&] { return progressWindow() != nullptr; }, std::chrono::seconds(10)));
  FrmProgress& progress = *progressWindow();
  test::expectFixedWindow(progress, "frmProgress", u"FOLIMAR 変換中"_s, 4815, 1575);
  EXPECT_EQ(QApplication::activeModalWidget(), &progress);
  EXPECT_EQ(control<QPushButton>(progress, "cmdStop")->text(), u"中止"_s);
  // The pipe's size is not known while the run waits on it.
  EXPECT_EQ(control<QProgressBar>(progress, "prgDatabase")->maximum(), 0);
  EXPECT_EQ(pagesLine(), u"書き出したページ: 0（0 ページ/秒）"_s);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "中止 needs the ordinary cursor";

  PaintCounter paints(*window);
  window->update();
  EXPECT_TRUE(waitUntil([&] { return paints.painted > 0; }, std::chrono::seconds(5))) << "the window did not repaint";
  EXPECT_TRUE(ended.isEmpty());

  database.letGo();
  ASSERT_TRUE(waitForTheEnd(ended));
  EXPECT_EQ(desktop.events,
            std::vector<test::DesktopEvent>({test::messageBox(u"変換終了確認", u"変換出力が終了しました。")}));
  EXPECT_TRUE(desktop.errors.empty());
  EXPECT_TRUE(desktop.onWindowThread);
  EXPECT_EQ(readFile("out01.html"), crlf({"<p>apple:120</p>"}));
  EXPECT_EQ(readFile("out02.html"), crlf({"<p>pear:80</p>"}));
  EXPECT_EQ(progressWindow(), nullptr);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowRunTest, ShortRunShowsNoProgressWindow) {
  writeFile("list.csv", crlf({"Name", "apple"}));
  writeFile("tpl.html", crlf({"<%1>"}));
  writeFile("folimar.ini", settingsFile("list.csv", "1", "tpl.html", "page.html", ""));
  open();
  ShowCounter progressShown("frmProgress");
  ASSERT_TRUE(test::finishConversion(*window, [&] { pressStart(); }));

  EXPECT_EQ(progressShown.shown, 0);
  EXPECT_EQ(readFile("page.html"), crlf({"apple"}));
}

// Page 3's template is a pipe that the test holds back, so the run waits in the middle of page 3
// with two pages written.
const std::string kDatabase = crlf({"Name,Tpl", "a,t.html", "b,t.html", "c,slow.fifo", "d,t.html"});

class HeldRunTest : public WindowRunTest {
protected:
  // Starts the run and waits until it is held in page 3 with the progress window up.
  void startHeldRun(const std::string& page3Template) {
    writeFile("list.csv", kDatabase);
    writeFile("t.html", crlf({"<p><%1></p>", "<p><%0></p>"}));
    writeFile("folimar.ini", settingsFile("list.csv", "2", "<%2>", "p<%0>.html", "run.log"));
    page3 = std::make_unique<SlowWriter>("slow.fifo", "", page3Template);
    open();
    ended = std::make_unique<QSignalSpy>(window.get(), &FrmSetting::conversionEnded);
    pressStart();
    ASSERT_TRUE(waitUntil([&] { return progressWindow() && pagesLine().startsWith(u"書き出したページ: 2（"_s); },
                          std::chrono::seconds(10)));
  }

  std::unique_ptr<SlowWriter> page3;
  std::unique_ptr<QSignalSpy> ended;
};

// 中止, Esc and the close box each stop the run at once, also while it waits for page 3's template
// from the pipe: the pages before it stay, page 3 is never put in place, the log ends at a line
// end, and a box gives the count while the settings window stays open.
TEST_F(HeldRunTest, StopEndsTheRunAfterTheWholePage) {
  struct Case {
    const char* name;
    std::function<void(FrmProgress&)> stop;
  };
  const Case cases[] = {
      {"StopButton", [](FrmProgress& p) { QTest::mouseClick(control<QPushButton>(p, "cmdStop"), Qt::LeftButton); }},
      {"Escape", [](FrmProgress& p) { QTest::keyClick(&p, Qt::Key_Escape); }},
      {"CloseBox", [](FrmProgress& p) { p.close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir caseDir;
    desktop = test::RecordingDesktop();
    startHeldRun(crlf({"<p><%1>!</p>"}));
    FrmProgress& progress = *progressWindow();
    // The bar shows the share of the database read for the two pages.
    auto* bar = control<QProgressBar>(progress, "prgDatabase");
    ASSERT_EQ(bar->maximum(), 1000);
    double share = static_cast<double>(kDatabase.find("c,slow")) / static_cast<double>(kDatabase.size());
    EXPECT_EQ(bar->value(), std::lround(share * 1000));

    c.stop(progress);
    EXPECT_FALSE(control<QPushButton>(progress, "cmdStop")->isEnabled());
    // The pipe never sends page 3's template: the stop alone ends the wait.
    ASSERT_TRUE(waitForTheEnd(*ended));
    EXPECT_EQ(desktop.events, std::vector<test::DesktopEvent>(
                                  {test::messageBox(u"変換中止", u"変換を中止しました。\n書き出したページ: 2")}));
    EXPECT_TRUE(desktop.errors.empty());
    EXPECT_EQ(readFile("p1.html"), crlf({"<p>a</p>", "<p>1</p>"}));
    EXPECT_EQ(readFile("p2.html"), crlf({"<p>b</p>", "<p>2</p>"}));
    EXPECT_FALSE(fileExists("p3.html"));
    EXPECT_FALSE(fileExists("p4.html"));
    const std::string log = readFile("run.log");
    EXPECT_TRUE(log.ends_with("Template file (after exchange) = slow.fifo\r\n")) << log;
    EXPECT_EQ(log.find("DB Line: 5"), std::string::npos) << log;
    EXPECT_EQ(progressWindow(), nullptr);
    EXPECT_TRUE(window->isVisible());
    page3.reset();
    window.reset();
  }
}

// A failure while the progress window is up closes it and shows the error box that names the
// cause; the settings window stays, and the pages before the failure stay.
TEST_F(HeldRunTest, FailureDuringTheRunShowsItsErrorBoxAndKeepsTheWindow) {
  startHeldRun(crlf({"<p><%101></p>"}));
  page3->letGo();
  ASSERT_TRUE(waitForTheEnd(*ended));

  ASSERT_EQ(desktop.errors.size(), 1u);
  EXPECT_EQ(desktop.errors[0].title, u"FOLIMAR エラー");
  const std::u16string& text = desktop.errors[0].text;
  EXPECT_TRUE(text.starts_with(u"処理を中止しました。\n")) << codepage::toUtf8(text);
  EXPECT_NE(text.find(u"<%101>"), std::u16string::npos) << codepage::toUtf8(text);
  EXPECT_NE(text.find(u"「slow.fifo」"), std::u16string::npos) << codepage::toUtf8(text);
  EXPECT_TRUE(desktop.events.empty());
  EXPECT_TRUE(desktop.onWindowThread);
  EXPECT_EQ(progressWindow(), nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(readFile("p2.html"), crlf({"<p>b</p>", "<p>2</p>"}));
  EXPECT_FALSE(fileExists("p3.html"));
}

}  // namespace
}  // namespace folimar
