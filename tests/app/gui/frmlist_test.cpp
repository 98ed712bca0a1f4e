// The list page window: what it shows from the settings file, what Ok saves and refuses, and
// that its close box saves nothing.
#include "app/gui/frmlist.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "files/runlock.h"
#include "recording_desktop.h"
#include "support/tempdir.h"
#include "text/codepage.h"
#include "window_helpers.h"

namespace folimar {
namespace {

using namespace Qt::StringLiterals;
using gui::FrmList;
using test::control;
using test::crlf;
using test::readFile;
using test::TempDir;
using test::writeFile;

const std::string kIchiran = "\x88\xEA\x97\x97";  // 一覧 in code page 932

// Each test gets its own temporary folder and recording desktop. The window is held through a
// QPointer, so a test can see whether Ok or the close box destroyed it.
class FrmListTest : public ::testing::Test {
protected:
  // Deleting through a null QPointer does nothing, so tests whose window already closed end
  // cleanly. Flushing deferred deletions destroys any widget scheduled with deleteLater before
  // desktop and dir go.
  ~FrmListTest() override {
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The window reads the settings file as it is built, so writeFile must come before open.
  void open() { window = new FrmList(desktop); }
  QLineEdit* box(const char* name) { return control<QLineEdit>(*window, name); }
  QComboBox* order() { return control<QComboBox>(*window, "cboLstsortorder"); }
  // Deletions are flushed after the click so that a window Ok closed and scheduled for deletion is
  // gone by the time isNull is checked.
  void pressOk() {
    QTest::mouseClick(control<QPushButton>(*window, "cmdOk"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  TempDir dir;
  test::RecordingDesktop desktop;
  QPointer<FrmList> window;
};

// These are the entries besides the list ones. With no list lines the boxes load empty and the
// order loads as index 0.
const std::string kRest =
    crlf({"dbfilename = a.csv", "dbfieldnum =  3 ", "temfilename = t.html", "outfilename = o.html", "logfilename = ",
          "exfilename(1) = ", "exfilename(2) = ", "exfilename(3) = ", "exfilename(4) = ", "exfilename(5) = "});

TEST_F(FrmListTest, LoadShowsTheStoredEntries) {
  struct Case {
    std::string lines;
    QStringList boxes;
    int order;
  };
  // Each case gives the file lines, the template, output and column box texts, and the order
  // index. "DESC" gives 1 and "asc" gives 0, so the match ignores case; no order line also gives
  // 0.
  const Case cases[] = {
      {kRest, {"", "", ""}, 0},
      {crlf({"lstfilename = " + kIchiran + ".html", "lstoutfilename = <%2>.html", "lstsortnum = 4",
             "lstsortorder = DESC"}),
       {u"一覧.html"_s, "<%2>.html", "4"},
       1},
      {crlf({"lstsortorder = asc"}), {"", "", ""}, 0},
      // Neither: no choice, and Ok names the value.
      {crlf({"lstsortorder = down"}), {"", "", ""}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    writeFile("folimar.ini", c.lines);
    open();
    EXPECT_EQ(
        QStringList({box("txtLstfilename")->text(), box("txtLstoutfilename")->text(), box("txtLstsortnum")->text()}),
        c.boxes);
    EXPECT_EQ(order()->currentIndex(), c.order);
    // Deleting here lets the next case open a fresh window on the rewritten file.
    delete window;
  }
}

// Ok with nothing typed leaves a file without list entries as it was, byte for byte; typed
// entries are appended, every other line kept.
TEST_F(FrmListTest, OkSavesTheEntriesAndKeepsEveryOtherLine) {
  writeFile("folimar.ini", "; mine\r\n" + kRest);
  open();
  pressOk();
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(readFile("folimar.ini"), "; mine\r\n" + kRest);

  open();
  test::typeInto(box("txtLstfilename"), u"一覧.html"_s);
  test::typeInto(box("txtLstoutfilename"), "lists/<%2>.html");
  test::typeInto(box("txtLstsortnum"), "3");
  // Index 1 is descending, stored in lower case as "lstsortorder = desc".
  order()->setCurrentIndex(1);
  pressOk();
  EXPECT_TRUE(window.isNull());
  // A valid save shows no box at all.
  EXPECT_TRUE(desktop.events.empty());
  // The new lines follow the existing ones in the order template, output, column, order. The typed
  // name is written back as the same code page 932 bytes the load test reads.
  EXPECT_EQ(readFile("folimar.ini"),
            "; mine\r\n" + kRest +
                crlf({"lstfilename = " + kIchiran + ".html", "lstoutfilename = lists/<%2>.html", "lstsortnum = 3",
                      "lstsortorder = desc"}));
}

TEST_F(FrmListTest, OkRefusesWhatTheConversionWouldRefuse) {
  struct Case {
    const char* name;
    QString templ, output, column;
    int order;
    std::string message;
  };
  const Case cases[] = {
      {"TemplateWithoutOutput", "l.html", "", "", 0, "一覧ページの出力ファイル名が設定されていません"},
      {"OutputWithoutTemplate", "", "index.html", "", 0, "一覧テンプレートファイル名が設定されていません"},
      {"ColumnNotANumber", "l.html", "index.html", "price", 0, "一覧ページの並べ替えの列「price」が違います"},
      {"ColumnTooLarge", "l.html", "index.html", "101", 0, "一覧ページの並べ替えの列「101」が違います"},
      {"UnknownStoredOrder", "l.html", "index.html", "2", -1, "一覧ページの並び順「down」が違います"},
      {"NotInCodePage932", u"donn\u00e9es.html"_s, "index.html", "", 0,
       "一覧テンプレートファイル名「données.html」の「é」"},
      {"TrailingSpace", "l.html", "index.html ", "", 0, "一覧ページの出力ファイル名「index.html 」の先頭か末尾に空白"},
  };
  // "down" is unknown and loads as index -1. Every case except UnknownStoredOrder sets index 0, so
  // only its own template, output or column entry is refused.
  const std::string stored = crlf({"lstsortorder = down"}) + kRest;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("folimar.ini", stored);
    desktop.events.clear();
    open();
    box("txtLstfilename")->setText(c.templ);
    box("txtLstoutfilename")->setText(c.output);
    box("txtLstsortnum")->setText(c.column);
    // Index -1 leaves no choice, as the loaded "down" does, so Ok names the stored value.
    order()->setCurrentIndex(c.order);
    pressOk();
    // After every refusal the file is byte for byte what was written.
    EXPECT_EQ(readFile("folimar.ini"), stored);
    ASSERT_FALSE(window.isNull()) << "closed";
    EXPECT_EQ(box("txtLstfilename")->text(), c.templ);
    ASSERT_EQ(desktop.events.size(), 1u);
    EXPECT_EQ(desktop.events[0].title, u"設定エラー");
    // The message text is turned into UTF-8 so it compares with the case's literal.
    std::string text = codepage::toUtf8(desktop.events[0].text);
    // Only the start is checked, so whatever follows the named value may change.
    EXPECT_TRUE(text.starts_with(c.message)) << text;
    delete window;
  }
}

// While a conversion holds the folder Ok writes nothing and the window stays open; pressed again
// afterwards, it saves.
TEST_F(FrmListTest, OkWaitsForAConversionRunningInTheFolder) {
  writeFile("folimar.ini", kRest);
  open();
  test::typeInto(box("txtLstfilename"), "l.html");
  test::typeInto(box("txtLstoutfilename"), "index.html");
  {
    // Holding the lock for this block stands for a conversion in the folder. Leaving the block
    // releases it before the second press.
    FolderLock conversion;
    pressOk();
  }
  EXPECT_EQ(readFile("folimar.ini"), kRest);
  ASSERT_FALSE(window.isNull()) << "closed";
  ASSERT_EQ(desktop.events.size(), 1u);
  EXPECT_EQ(desktop.events[0].title, u"変換中");
  pressOk();
  EXPECT_TRUE(window.isNull());
  // The empty column box and the untouched order add no lines; only the two typed entries are
  // appended.
  EXPECT_EQ(readFile("folimar.ini"), kRest + crlf({"lstfilename = l.html", "lstoutfilename = index.html"}));
}

TEST_F(FrmListTest, CloseBoxSavesNothing) {
  writeFile("folimar.ini", crlf({"lstfilename = a.html"}));
  open();
  test::typeInto(box("txtLstfilename"), "b.html");
  // close() takes the close box's path, not Ok's. The typed "b.html" must not reach the file.
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(readFile("folimar.ini"), crlf({"lstfilename = a.html"}));
}

TEST_F(FrmListTest, ControlsSitWhereTheLayoutPutsThem) {
  using Kind = test::Placement::Kind;
  open();
  // The two numbers are the fixed width and height, in the same units as the placements below.
  test::expectFixedWindow(*window, "frmList", u"FOLIMAR 一覧ページ設定"_s, 5505, 2610);
  // Each placement gives the name, kind and caption (drop-down items joined by newlines), then
  // left, top, width and height.
  test::expectPlacements(*window,
                         {
                             {"lblLstfilename", Kind::Label, u"一覧テンプレート"_s, 120, 180, 1815, 255},
                             {"txtLstfilename", Kind::TextBox, {}, 2160, 120, 3135, 285},
                             {"lblLstoutfilename", Kind::Label, u"一覧ページ名"_s, 120, 660, 1815, 255},
                             {"txtLstoutfilename", Kind::TextBox, {}, 2160, 600, 3135, 285},
                             {"lblLstsortnum", Kind::Label, u"並べ替えの列"_s, 120, 1140, 1815, 255},
                             {"txtLstsortnum", Kind::TextBox, {}, 2160, 1080, 615, 285},
                             {"lblLstsortorder", Kind::Label, u"並び順"_s, 120, 1620, 1815, 255},
                             {"cboLstsortorder", Kind::DropDown, u"昇順 (asc)\n降順 (desc)"_s, 2160, 1560, 3135, 285},
                             {"cmdOk", Kind::Button, u"Ok"_s, 1800, 2100, 1695, 375},
                         });
  // A screen reader names the column box by its label's caption.
  EXPECT_EQ(box("txtLstsortnum")->accessibleName(), u"並べ替えの列"_s);
  ASSERT_TRUE(test::showActive(*window));
  // Showing the window puts focus on the template box. Five Tabs visit the other controls in this
  // order and wrap back to it.
  EXPECT_EQ(test::tabVisits(5),
            QStringList({"txtLstoutfilename", "txtLstsortnum", "cboLstsortorder", "cmdOk", "txtLstfilename"}));
}

}  // namespace
}  // namespace folimar
