/*
 * Drives the dialog that edits the five replacement-text file names through real Qt events, on a
 * folimar.ini the tests write themselves. Opening fills box k-1 from exfilename(k). Ok reads the
 * file again, puts in the typed names, keeps every other line, appends any missing keys, writes
 * the file and deletes the window. Closing without Ok writes nothing, and a failed write leads to
 * one error box and one end-program request. The window has a fixed size, is laid out in twips and
 * ignores Enter and Escape.
 */
#include "windows/frmextext.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_desktop.h"
#include "support/tempdir.h"
#include "window_helpers.h"

namespace folimar {
namespace {

using namespace Qt::StringLiterals;
using test::control;
using test::crlf;
using test::readFile;
using test::TempDir;
using test::writeFile;
using windows::FrmExtext;

// Code page 932 bytes, with the text they stand for.
const std::string kIchiran = "\x88\xEA\x97\x97";  // 一覧
// Its trail byte 0x5C is the ASCII backslash, so the comment line holding it checks that such a
// byte comes back unchanged after a save.
const std::string kHyo = "\x95\x5C";              // 表

class FrmExtextTest : public ::testing::Test {
protected:
  // The window may already have deleted itself; then the QPointer is null and delete does nothing.
  // Sending the deferred deletes afterwards leaves no posted deletion pending past the test.
  ~FrmExtextTest() override {
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  FrmExtext& open() {
    window = new FrmExtext(desktop);
    return *window;
  }
  // Slots count from 1 and boxes from 0, so slot 1 is txtExtextfile0.
  QLineEdit* slotBox(int k) { return control<QLineEdit>(*window, u"txtExtextfile%1"_s.arg(k - 1)); }
  QPushButton* okButton() { return control<QPushButton>(*window, "cmdOk"); }
  // The deferred deletes are sent at once, so a test can check right after the click whether the
  // window has gone.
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
  // Shown values are trimmed. Slots 2 and 4, which have no line, stay empty. exfilename(6) has no
  // box, and the code page 932 name is shown as Unicode.
  writeFile("folimar.ini", crlf({"exfilename(3) = " + kIchiran + ".txt", "exfilename(1) =   menu.txt  ",
                                 "exfilename(5) = foot.txt", "exfilename(6) = ignored.txt", "dbfilename = a.csv"}));
  open();
  QStringList shown;
  for (int k = 1; k <= 5; ++k) shown << slotBox(k)->text();
  EXPECT_EQ(shown, QStringList({"menu.txt", "", u"一覧.txt"_s, "", "foot.txt"}));
}

TEST_F(FrmExtextTest, OkWritesNamesUntrimmedAndKeepsEveryOtherValue) {
  writeFile("folimar.ini", crlf({"'===== FOLIMAR Initial file =====", "; " + kHyo + " note", "",
                                 "dbfilename = " + kIchiran + ".csv", "dbfieldnum = 3", "temfilename = t<%1>.html",
                                 "outfilename = o<%0*3>.html", "logfilename = run.log", "exfilename(1) = old1.txt",
                                 "exfilename(2) = old2.txt", "exfilename(3) = old3.txt", "exfilename(4) = old4.txt",
                                 "exfilename(5) = old5.txt"}));
  open();
  // The typed spaces are kept on save: the line becomes "exfilename(1) = " followed by the typed
  // text exactly as it stands.
  test::typeInto(slotBox(1), "  menu.txt ");
  test::typeInto(slotBox(2), "");
  test::typeInto(slotBox(3), u"一覧.txt"_s);
  pressOk();

  // Comments, the blank line and the other keys' values come back byte for byte. dbfieldnum is
  // rewritten as " 3 ", the name from box 3 goes back as code page 932 bytes, and slots 4 and 5
  // keep what opening loaded.
  EXPECT_EQ(readFile("folimar.ini"),
            crlf({"'===== FOLIMAR Initial file =====", "; " + kHyo + " note", "", "dbfilename = " + kIchiran + ".csv",
                  "dbfieldnum =  3 ", "temfilename = t<%1>.html", "outfilename = o<%0*3>.html", "logfilename = run.log",
                  "exfilename(1) =   menu.txt ", "exfilename(2) = ", "exfilename(3) = " + kIchiran + ".txt",
                  "exfilename(4) = old4.txt", "exfilename(5) = old5.txt"}));
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(desktop.platform.events.empty());
  EXPECT_TRUE(desktop.errors.empty());
}

TEST_F(FrmExtextTest, OkWithEmptyBoxesAppendsMissingKeys) {
  // The second dbfilename differs only in case and is dropped. The missing keys are appended after
  // it in a fixed order, each with an empty value.
  writeFile("folimar.ini", crlf({"dbfilename = a.csv", "DBFILENAME = dropped"}));
  open();
  pressOk();
  EXPECT_EQ(readFile("folimar.ini"),
            crlf({"dbfilename = a.csv", "dbfieldnum = ", "temfilename = ", "outfilename = ", "logfilename = ",
                  "exfilename(1) = ", "exfilename(2) = ", "exfilename(3) = ", "exfilename(4) = ", "exfilename(5) = "}));
}

TEST_F(FrmExtextTest, OkReadsTheFileAgainRatherThanWhatLoadSaw) {
  writeFile("folimar.ini", crlf({"dbfilename = before.csv", "exfilename(1) = a.txt"}));
  open();
  // A conversion started meanwhile saved other entries; they must survive.
  writeFile("folimar.ini", crlf({"dbfilename = after.csv", "dbfieldnum =  2 ", "exfilename(1) = a.txt"}));
  test::typeInto(slotBox(1), "b.txt");
  pressOk();
  // The save starts from the file as it is when Ok is pressed: dbfilename stays after.csv. Besides
  // the exfilename(1) change, only the missing keys are added.
  EXPECT_EQ(readFile("folimar.ini"),
            crlf({"dbfilename = after.csv", "dbfieldnum =  2 ", "exfilename(1) = b.txt", "temfilename = ",
                  "outfilename = ", "logfilename = ", "exfilename(2) = ", "exfilename(3) = ", "exfilename(4) = ",
                  "exfilename(5) = "}));
}

TEST_F(FrmExtextTest, CloseBoxSavesNothing) {
  writeFile("folimar.ini", crlf({"exfilename(1) = a.txt"}));
  open();
  test::typeInto(slotBox(1), "b.txt");
  // close() stands in for the close box: the window deletes itself and the typed b.txt is never
  // written.
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(readFile("folimar.ini"), crlf({"exfilename(1) = a.txt"}));
}

TEST_F(FrmExtextTest, FailedSaveShowsErrorBoxAndEndsTheProgram) {
  writeFile("folimar.ini", crlf({"exfilename(1) = a.txt"}));
  open();
  // Making the file read-only makes the write fail, and the file must then stay as it was.
  std::filesystem::permissions("folimar.ini", std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  test::typeInto(slotBox(1), "b.txt");
  pressOk();

  ASSERT_EQ(desktop.errors.size(), 1u);
  EXPECT_NE(desktop.errors[0].text.find(u"「folimar.ini」"), std::u16string::npos);
  EXPECT_EQ(desktop.platform.events, std::vector<test::PlatformEvent>({test::endProgramRequest()}));
  EXPECT_EQ(readFile("folimar.ini"), crlf({"exfilename(1) = a.txt"}));
}

TEST_F(FrmExtextTest, TabVisitsTheFiveBoxesThenOk) {
  open();
  ASSERT_TRUE(test::showActive(*window));
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "txtExtextfile0");
  // Tab passes through the other four boxes and the button, then wraps back to the first box.
  const QStringList order = {"txtExtextfile1", "txtExtextfile2", "txtExtextfile3", "txtExtextfile4", "cmdOk",
                             "txtExtextfile0"};
  QStringList visited;
  for (int i = 0; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(visited, order);
}

TEST_F(FrmExtextTest, EnterAndEscapeDoNothingSpecial) {
  writeFile("folimar.ini", crlf({"exfilename(1) = a.txt"}));
  open();
  ASSERT_TRUE(test::showActive(*window));
  test::typeInto(slotBox(1), "typed.txt");
  // Each key is tried on the first box, the last box and the Ok button. Afterwards the window must
  // still exist and be visible, so nothing closed or saved it.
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
  struct Placement {
    QString name;
    QString caption;  // empty for text boxes
    QRect twips;      // left, top, width, height
  };
  const Placement placements[] = {
      {"Label1", u"置換テキストファイル1"_s, QRect(120, 180, 1815, 255)},
      {"txtExtextfile0", "", QRect(2160, 120, 3135, 285)},
      {"Label2", u"置換テキストファイル2"_s, QRect(120, 660, 1815, 255)},
      {"txtExtextfile1", "", QRect(2160, 600, 3135, 285)},
      {"Label3", u"置換テキストファイル3"_s, QRect(120, 1140, 1815, 255)},
      {"txtExtextfile2", "", QRect(2160, 1080, 3135, 285)},
      {"Label4", u"置換テキストファイル4"_s, QRect(120, 1620, 1815, 255)},
      {"txtExtextfile3", "", QRect(2160, 1560, 3135, 285)},
      {"Label5", u"置換テキストファイル5"_s, QRect(120, 2100, 1815, 255)},
      {"txtExtextfile4", "", QRect(2160, 2040, 3135, 285)},
      {"cmdOk", "Ok", QRect(1800, 2580, 1695, 375)},
  };
  open();
  for (const Placement& p : placements) {
    SCOPED_TRACE(p.name.toStdString());
    QWidget* w = window->findChild<QWidget*>(p.name);
    ASSERT_NE(w, nullptr);
    // Positions are given in twips and turned into pixels by test::fromTwips. Labels and the
    // button are also checked for their captions.
    EXPECT_EQ(w->geometry(), test::fromTwips(p.twips.x(), p.twips.y(), p.twips.width(), p.twips.height()));
    if (auto* label = qobject_cast<QLabel*>(w)) {
      EXPECT_EQ(label->text(), p.caption);
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
      EXPECT_EQ(button->text(), p.caption);
      EXPECT_FALSE(button->isDefault());
      EXPECT_FALSE(button->autoDefault());
    } else {
      ASSERT_NE(qobject_cast<QLineEdit*>(w), nullptr);
    }
  }

  EXPECT_EQ(window->objectName(), "frmExtext");
  EXPECT_EQ(window->windowTitle(), u"FOLIMAR 置換テキスト設定"_s);
  // The expected size divides twips by 15 with integer division: 5505 / 15 = 367 and 3090 / 15 =
  // 206.
  EXPECT_EQ(window->size(), QSize(5505 / 15, 3090 / 15));
  // Equal minimum and maximum sizes keep the window from being resized. The title bar has a close
  // button but no minimize or maximize button.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

}  // namespace
}  // namespace folimar
