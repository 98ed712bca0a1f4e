/*
 * Drives the window for the five replacement-text file names through a settings file in a
 * temporary folder, and records each warning and error on a RecordingDesktop. The fixture opens
 * the window through a QPointer because the window deletes itself when it closes. After Ok or the
 * close box, posted deferred deletes are flushed so the pointer is null by the time a test checks
 * it. The tests cover loading, refusing names the settings file would not give back unchanged,
 * waiting for a conversion that holds the folder lock, and the exact bytes a save writes. They
 * also check focus order, keys, layout and frame.
 */
#include "app/gui/frmextext.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "files/runlock.h"
#include "recording_desktop.h"
#include "support/tempdir.h"
#include "text/codepage.h"
#include "window_helpers.h"

namespace folimar {
namespace {

using namespace Qt::StringLiterals;
using test::control;
using test::crlf;
using test::readFile;
using test::TempDir;
using test::writeFile;
using gui::FrmExtext;

// Code page 932 bytes, with the text they stand for.
const std::string kIchiran = "\x88\xEA\x97\x97";  // 一覧
// The second byte has the same value as the ASCII backslash. The comment line that carries it must
// come back byte for byte.
const std::string kHyo = "\x95\x5C";              // 表

class FrmExtextTest : public ::testing::Test {
protected:
  // A window that is still open is deleted here. If it already deleted itself, the QPointer is
  // null and the delete does nothing.
  ~FrmExtextTest() override {
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  FrmExtext& open() {
    window = new FrmExtext(desktop);
    return *window;
  }
  // Slots are numbered 1 to 5 and the boxes 0 to 4, so slot k lives in box k-1.
  QLineEdit* slotBox(int k) { return control<QLineEdit>(*window, u"txtExtextfile%1"_s.arg(k - 1)); }
  QPushButton* okButton() { return control<QPushButton>(*window, "cmdOk"); }
  // The flush lets a window that Ok closed finish deleting itself before the test asks whether it
  // is gone.
  void pressOk() {
    QTest::mouseClick(okButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  TempDir dir;
  test::RecordingDesktop desktop;
  // The window deletes itself when it closes.
  QPointer<FrmExtext> window;
};

TEST_F(FrmExtextTest, LoadShowsSlotKInBoxKMinusOne) {
  // Slot 3 is decoded from code page 932, the spaces around slot 1 are trimmed, slot 6 is beyond
  // the five slots and is ignored, and the absent slots 2 and 4 show empty.
  writeFile("folimar.ini", crlf({"exfilename(3) = " + kIchiran + ".txt", "exfilename(1) =   menu.txt  ",
                                 "exfilename(5) = foot.txt", "exfilename(6) = ignored.txt", "dbfilename = a.csv"}));
  open();
  QStringList shown;
  for (int k = 1; k <= 5; ++k) shown << slotBox(k)->text();
  EXPECT_EQ(shown, QStringList({"menu.txt", "", u"一覧.txt"_s, "", "foot.txt"}));
}

// A name that the settings file would not give back as it was is refused before anything is
// written; the window stays open with what was typed, so the name can be mended.
TEST_F(FrmExtextTest, OkRefusesNamesThatWouldNotComeBack) {
  struct Case {
    const char* name;
    QString typed;
    // Besides the slot, what the warning must say.
    std::string shown;
  };
  const Case cases[] = {
      {"NotInCodePage932", u"donn\u00e9es.txt"_s, "「é」"},
      {"LeadingSpace", u"  menu.txt"_s, "「  menu.txt」の先頭か末尾に空白"},
      {"TrailingSpace", u"menu.txt "_s, "「menu.txt 」の先頭か末尾に空白"},
      // Pasted, since Enter types no line end into a box.
      {"Lf", u"menu\n.txt"_s, "「menu␊.txt」に改行"},
      {"Cr", u"menu.txt\r"_s, "「menu.txt␍」に改行"},
  };
  // Every case starts from the same file and an empty event list. The window stays open after a
  // refusal, so each case deletes it at the end of its loop.
  const std::string stored = crlf({"dbfilename = a.csv", "exfilename(1) = old.txt"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("folimar.ini", stored);
    desktop.events.clear();
    open();
    // Slot 1 holds a valid name, so the unchanged file shows that a single bad slot stops every
    // write.
    test::typeInto(slotBox(1), "new.txt");
    slotBox(2)->setText(c.typed);
    pressOk();

    EXPECT_EQ(readFile("folimar.ini"), stored);
    ASSERT_FALSE(window.isNull()) << "closed";
    EXPECT_EQ(slotBox(2)->text(), c.typed);
    ASSERT_EQ(desktop.events.size(), 1u);
    EXPECT_EQ(desktop.events[0].kind, test::DesktopEvent::Kind::Warning);
    EXPECT_EQ(desktop.events[0].title, u"設定エラー");
    std::string text = codepage::toUtf8(desktop.events[0].text);
    // The warning names the slot by its 1-based number, so box 1 reads as file 2.
    EXPECT_TRUE(text.starts_with("置換テキストファイル2「")) << text;
    EXPECT_NE(text.find(c.shown), std::string::npos) << text;
    delete window;
  }
}

// While a conversion holds the folder, Ok writes nothing and the window stays open; pressed again
// afterwards, it saves, and a "$$$.ini" a killed rewrite left is no obstacle.
TEST_F(FrmExtextTest, OkWaitsForAConversionRunningInTheFolder) {
  const std::string stored = crlf({"dbfilename = a.csv", "exfilename(1) = old.txt"});
  writeFile("folimar.ini", stored);
  writeFile("$$$.ini", "dbfilename = half\r\n");
  ::chmod("$$$.ini", 0);  // as a rewrite makes it
  open();
  test::typeInto(slotBox(1), "new.txt");
  {
    // The lock is held only inside this block. The second Ok, pressed after it is released, saves.
    FolderLock conversion;
    pressOk();
  }
  EXPECT_EQ(readFile("folimar.ini"), stored);
  ASSERT_FALSE(window.isNull()) << "closed";
  ASSERT_EQ(desktop.events.size(), 1u);
  EXPECT_EQ(desktop.events[0].kind, test::DesktopEvent::Kind::Warning);
  EXPECT_NE(codepage::toUtf8(desktop.events[0].text).find("別の変換が実行中"), std::string::npos);

  pressOk();
  EXPECT_TRUE(window.isNull()) << "still open";
  EXPECT_NE(readFile("folimar.ini").find("exfilename(1) = new.txt\r\n"), std::string::npos);
  EXPECT_FALSE(test::fileExists("$$$.ini"));
}

// A "$$$.ini" that no rewrite made, a file of the user's, is never taken for a leftover: Ok
// leaves it and the settings file as they were, and its failure says why it cannot save.
TEST_F(FrmExtextTest, OkKeepsAUsersFileNamedLikeTheRewrite) {
  const std::string stored = crlf({"dbfilename = a.csv", "exfilename(1) = old.txt"});
  writeFile("folimar.ini", stored);
  // This file keeps its ordinary permissions, unlike the mode-0 file in the test above.
  writeFile("$$$.ini", "the user's notes\r\n");
  open();
  test::typeInto(slotBox(1), "new.txt");
  pressOk();
  EXPECT_EQ(readFile("folimar.ini"), stored);
  EXPECT_EQ(readFile("$$$.ini"), "the user's notes\r\n");
  ASSERT_EQ(desktop.errors.size(), 1u);
  std::string text = codepage::toUtf8(desktop.errors[0].text);
  EXPECT_NE(text.find("「$$$.ini」 が既にあるため"), std::string::npos) << text;
  EXPECT_NE(text.find("消さずに残しました"), std::string::npos) << text;
}

// A settings file of UTF-8 runs holds any name, and stays UTF-8 with its mark when Ok rewrites it.
TEST_F(FrmExtextTest, OkKeepsAUtf8SettingsFileUtf8) {
  const std::string kBom = "\xEF\xBB\xBF";
  const std::string ichiran8 = "\xE4\xB8\x80\xE8\xA6\xA7";  // 一覧
  writeFile("folimar.ini", kBom + crlf({"dbfilename = " + ichiran8 + ".csv", "encoding = UTF-8"}));
  open();
  test::typeInto(slotBox(2), u"donn\u00e9es.txt"_s);
  pressOk();

  EXPECT_TRUE(desktop.events.empty());
  // Keys that are missing are added after the existing lines in a fixed order: dbfieldnum, the
  // template, output and log names, then the five slots. The literal is split after \xA9 because
  // the following "e" would otherwise be read as part of the hex escape.
  EXPECT_EQ(readFile("folimar.ini"),
            kBom + crlf({"dbfilename = " + ichiran8 + ".csv", "encoding = UTF-8",
                         "dbfieldnum = ", "temfilename = ", "outfilename = ", "logfilename = ", "exfilename(1) = ",
                         "exfilename(2) = donn\xC3\xA9"
                         "es.txt",
                         "exfilename(3) = ", "exfilename(4) = ", "exfilename(5) = "}));
}

// A settings file without a byte-order mark whose text is UTF-8 was read as code page 932: Ok
// warns before it saves the names, which the boxes show garbled, and then saves as asked.
TEST_F(FrmExtextTest, OkWarnsOfAUtf8SettingsFileWithoutAMark) {
  const std::string ichiran8 = "\xE4\xB8\x80\xE8\xA6\xA7";  // 一覧
  // There is no byte-order mark, so the UTF-8 bytes are read as code page 932.
  writeFile("folimar.ini", crlf({"exfilename(1) = " + ichiran8 + ".txt"}));
  open();
  pressOk();

  ASSERT_EQ(desktop.events.size(), 1u);
  EXPECT_EQ(desktop.events[0].kind, test::DesktopEvent::Kind::Warning);
  EXPECT_EQ(desktop.events[0].title, u"文字コードの確認");
  EXPECT_TRUE(desktop.events[0].text.starts_with(u"設定ファイル「folimar.ini」 には BOM（バイトオーダーマーク）がない"))
      << codepage::toUtf8(desktop.events[0].text);
  // The file differs from what was written, so the save went ahead after the warning.
  EXPECT_NE(readFile("folimar.ini"), crlf({"exfilename(1) = " + ichiran8 + ".txt"})) << "saved after the warning";
}

TEST_F(FrmExtextTest, OkWritesNamesAndKeepsEveryOtherLine) {
  // Comment lines, a blank line and an unknown key surround the known keys. All of them are kept.
  writeFile("folimar.ini", crlf({"'===== FOLIMAR Initial file =====", "; " + kHyo + " note", "", "color = blue",
                                 "dbfilename = " + kIchiran + ".csv", "dbfieldnum = 3", "temfilename = t<%1>.html",
                                 "outfilename = o<%0*3>.html", "logfilename = run.log", "exfilename(1) = old1.txt",
                                 "exfilename(2) = old2.txt", "exfilename(3) = old3.txt", "exfilename(4) = old4.txt",
                                 "exfilename(5) = old5.txt"}));
  open();
  test::typeInto(slotBox(1), "my menu.txt");
  // An emptied box is written as an empty value, not left as the old name.
  test::typeInto(slotBox(2), "");
  // A name typed as text is stored as code page 932 bytes, the same bytes as kIchiran.
  test::typeInto(slotBox(3), u"一覧.txt"_s);
  pressOk();

  // The one untouched line that changes is dbfieldnum, which comes back as " 3 " with a space on
  // each side.
  EXPECT_EQ(readFile("folimar.ini"),
            crlf({"'===== FOLIMAR Initial file =====", "; " + kHyo + " note", "", "color = blue",
                  "dbfilename = " + kIchiran + ".csv", "dbfieldnum =  3 ", "temfilename = t<%1>.html",
                  "outfilename = o<%0*3>.html", "logfilename = run.log", "exfilename(1) = my menu.txt",
                  "exfilename(2) = ", "exfilename(3) = " + kIchiran + ".txt", "exfilename(4) = old4.txt",
                  "exfilename(5) = old5.txt"}));
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(desktop.events.empty());
  EXPECT_TRUE(desktop.errors.empty());
}

TEST_F(FrmExtextTest, OkWithEmptyBoxesAppendsMissingKeys) {
  writeFile("folimar.ini", crlf({"dbfilename = a.csv", "DBFILENAME = kept"}));
  open();
  pressOk();
  // The upper-case line is kept as it stands, and dbfilename is not written a second time.
  EXPECT_EQ(readFile("folimar.ini"), crlf({"dbfilename = a.csv", "DBFILENAME = kept", "dbfieldnum = ", "temfilename = ",
                                           "outfilename = ", "logfilename = ", "exfilename(1) = ", "exfilename(2) = ",
                                           "exfilename(3) = ", "exfilename(4) = ", "exfilename(5) = "}));
}

TEST_F(FrmExtextTest, OkReadsTheFileAgainRatherThanWhatLoadSaw) {
  writeFile("folimar.ini", crlf({"dbfilename = before.csv", "exfilename(1) = a.txt"}));
  open();
  // A conversion started meanwhile saved other entries; they must survive.
  writeFile("folimar.ini", crlf({"dbfilename = after.csv", "dbfieldnum =  2 ", "exfilename(1) = a.txt"}));
  test::typeInto(slotBox(1), "b.txt");
  pressOk();
  EXPECT_EQ(readFile("folimar.ini"), crlf({"dbfilename = after.csv", "dbfieldnum =  2 ", "exfilename(1) = b.txt",
                                           "temfilename = ", "outfilename = ", "logfilename = ", "exfilename(2) = ",
                                           "exfilename(3) = ", "exfilename(4) = ", "exfilename(5) = "}));
}

TEST_F(FrmExtextTest, CloseBoxSavesNothing) {
  writeFile("folimar.ini", crlf({"exfilename(1) = a.txt"}));
  open();
  test::typeInto(slotBox(1), "b.txt");
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(readFile("folimar.ini"), crlf({"exfilename(1) = a.txt"}));
}

TEST_F(FrmExtextTest, FailedSaveShowsErrorBoxAndEndsTheProgram) {
  writeFile("folimar.ini", crlf({"exfilename(1) = a.txt"}));
  open();
  // The file is made read-only, so the rewrite fails. The error names the file, an end of the
  // program is requested, and the old text stays.
  std::filesystem::permissions("folimar.ini", std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  test::typeInto(slotBox(1), "b.txt");
  pressOk();

  ASSERT_EQ(desktop.errors.size(), 1u);
  EXPECT_NE(desktop.errors[0].text.find(u"「folimar.ini」"), std::u16string::npos);
  EXPECT_EQ(desktop.events, std::vector<test::DesktopEvent>({test::endProgramRequest()}));
  EXPECT_EQ(readFile("folimar.ini"), crlf({"exfilename(1) = a.txt"}));
}

TEST_F(FrmExtextTest, TabVisitsTheFiveBoxesThenOk) {
  open();
  ASSERT_TRUE(test::showActive(*window));
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "txtExtextfile0");
  // Six presses of Tab visit the other four boxes and Ok, then wrap back to the first box. Labels
  // never take the focus.
  EXPECT_EQ(test::tabVisits(6), QStringList({"txtExtextfile1", "txtExtextfile2", "txtExtextfile3", "txtExtextfile4",
                                             "cmdOk", "txtExtextfile0"}));
}

TEST_F(FrmExtextTest, EnterAndEscapeDoNothingSpecial) {
  writeFile("folimar.ini", crlf({"exfilename(1) = a.txt"}));
  open();
  ASSERT_TRUE(test::showActive(*window));
  test::typeInto(slotBox(1), "typed.txt");
  // Return, Enter and Escape are each tried in the first box, the last box and Ok. None of them
  // closes the window, saves, or clears the typed text.
  for (const QString& name : QStringList{"txtExtextfile0", "txtExtextfile4", "cmdOk"}) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      SCOPED_TRACE(name.toStdString() + (key == Qt::Key_Escape ? " Escape" : " Enter"));
      QWidget* target = window->findChild<QWidget*>(name);
      ASSERT_NE(target, nullptr);
      target->setFocus();
      QTest::keyClick(target, key);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      ASSERT_FALSE(window.isNull());
      EXPECT_TRUE(window->isVisible());
    }
  }
  EXPECT_EQ(readFile("folimar.ini"), crlf({"exfilename(1) = a.txt"}));
  EXPECT_EQ(slotBox(1)->text(), "typed.txt");
}

TEST_F(FrmExtextTest, ControlsSitWhereTheLayoutPutsThem) {
  using Kind = test::Placement::Kind;
  open();
  // The rows lie 480 apart, starting at 180 for the first label, and each box sits 60 above its
  // label.
  test::expectPlacements(*window, {
                                      {"lblExtextfile0", Kind::Label, u"置換テキストファイル1"_s, 120, 180, 1815, 255},
                                      {"txtExtextfile0", Kind::TextBox, {}, 2160, 120, 3135, 285},
                                      {"lblExtextfile1", Kind::Label, u"置換テキストファイル2"_s, 120, 660, 1815, 255},
                                      {"txtExtextfile1", Kind::TextBox, {}, 2160, 600, 3135, 285},
                                      {"lblExtextfile2", Kind::Label, u"置換テキストファイル3"_s, 120, 1140, 1815, 255},
                                      {"txtExtextfile2", Kind::TextBox, {}, 2160, 1080, 3135, 285},
                                      {"lblExtextfile3", Kind::Label, u"置換テキストファイル4"_s, 120, 1620, 1815, 255},
                                      {"txtExtextfile3", Kind::TextBox, {}, 2160, 1560, 3135, 285},
                                      {"lblExtextfile4", Kind::Label, u"置換テキストファイル5"_s, 120, 2100, 1815, 255},
                                      {"txtExtextfile4", Kind::TextBox, {}, 2160, 2040, 3135, 285},
                                      {"cmdOk", Kind::Button, u"Ok"_s, 1800, 2580, 1695, 375},
                                  });
  // Neither default nor cancel: Enter must not press it.
  EXPECT_FALSE(okButton()->isDefault());
  // In a dialog, Qt lets an autoDefault button that has the focus take Enter, so both flags must
  // be off.
  EXPECT_FALSE(okButton()->autoDefault());
}

TEST_F(FrmExtextTest, WindowIsFixedWithCloseBoxOnly) {
  open();
  // The window has a fixed size, a title, and only a close box.
  test::expectFixedWindow(*window, "frmExtext", u"FOLIMAR 置換テキスト設定"_s, 5505, 3090);
}

}  // namespace
}  // namespace folimar
