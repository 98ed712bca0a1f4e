/*
 * Checks two things about the desktop: runCommand, through a RecordingDesktop, and QtDesktop's
 * three message boxes. A command that succeeds leaves no trace. A command that throws yields one
 * error box, its lead line chosen by what was thrown, followed by a request to end the program.
 * Every QtDesktop box must show the data as plain text, so markup in a file name is never
 * rendered.
 */
#include "app/gui/desktop.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/gui/qtdesktop.h"
#include "app/qtext.h"
#include "recording_desktop.h"
#include "text/failure.h"

namespace folimar {
namespace {

using gui::runCommand;

TEST(RunCommandTest, CommandThatSucceedsShowsNothing) {
  test::RecordingDesktop desktop;
  bool ran = false;
  runCommand(desktop, [&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(desktop.errors.empty());
  EXPECT_TRUE(desktop.events.empty());
}

// A Failure adds its own text below the first lead line, a std::exception adds what() below a
// second lead line, and any other thrown value shows only that second lead line.
TEST(RunCommandTest, FailureIsShownThenTheProgramEnds) {
  struct Case {
    const char* name;
    std::function<void()> command;
    std::u16string shown;
  };
  const Case cases[] = {
      {"Failure", [] { throw Failure("テンプレートファイル「t.html」を開けません"); },
       u"処理を中止しました。\nテンプレートファイル「t.html」を開けません"},
      {"std::exception", [] { throw std::runtime_error("disk on fire"); },
       u"予期しない障害で処理を中止しました。\ndisk on fire"},
      {"anything else", [] { throw 42; }, u"予期しない障害で処理を中止しました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingDesktop desktop;
    runCommand(desktop, c.command);
    ASSERT_EQ(desktop.errors.size(), 1u);
    EXPECT_EQ(desktop.errors[0].title, u"FOLIMAR エラー");
    EXPECT_EQ(desktop.errors[0].text, c.shown);
    EXPECT_FALSE(desktop.errors[0].afterEnd);
    // The end request is the only recorded event, so the command's failure never lets the program
    // carry on.
    EXPECT_EQ(desktop.events, std::vector<test::DesktopEvent>({test::endProgramRequest()}));
  }
}

// A name from the data that looks like markup reaches the box as the characters it is.
TEST(QtDesktopTest, BoxesShowTheirTextAsPlainText) {
  const std::u16string text = u"データベースファイル名「<b>list</b>.csv」の「é」は";
  gui::QtDesktop desktop;
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    // Each show call blocks in the box's own event loop. A zero-delay timer therefore runs this
    // check while the box is open and closes it with accept, which lets the show call return.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      ASSERT_NE(label, nullptr);
      shown = label->text();
      format = label->textFormat();
      box->accept();
    });
    if (kind == 0) desktop.showWarning(u"設定エラー", text);
    if (kind == 1) desktop.showMessage(u"変換終了確認", text);
    if (kind == 2) desktop.showError(u"FOLIMAR エラー", text);
    EXPECT_EQ(shown, app::toQString(text));
    // Plain text keeps "<b>list</b>" as characters rather than bold text.
    EXPECT_EQ(format, Qt::PlainText);
  }
}

}  // namespace
}  // namespace folimar
