// Finding a window's controls by name, typing into them and showing a window with the focus,
// for the windows' tests.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/gui/frmsetting.h"

namespace folimar::test {

// Throws when the window has no such control, so the test stops with its name.
template <class Control>
Control* control(const QWidget& window, const QString& name) {
  auto* found = window.findChild<Control*>(name, Qt::FindDirectChildrenOnly);
  if (!found) throw std::runtime_error("no control " + name.toStdString() + " of that kind");
  return found;
}

// Typing as a user does: keys for ASCII, the input method's committed text for Japanese.
inline void typeInto(QLineEdit* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Delete);
  for (QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClicks(box, QString(c));
      continue;
    }
    QInputMethodEvent commit;
    commit.setCommitString(QString(c));
    QApplication::sendEvent(box, &commit);
  }
}

// Keys go to the focus widget only when the window is shown and active.
inline bool showActive(QWidget& window) {
  window.show();
  window.activateWindow();
  return QTest::qWaitForWindowActive(&window);
}

// A rectangle given in twips, in device-independent pixels; converted here rather than by the
// windows' own code, so a wrong scale there shows.
inline QRect fromTwips(int left, int top, int width, int height) {
  return QRect(left / 15, top / 15, width / 15, height / 15);
}

// Where one control must sit, and what it must be and show.
struct Placement {
  enum class Kind { Label, TextBox, Button, DropDown };
  QString name;
  Kind kind;
  // None for text boxes, and for a label whose text may change, such as the version line; for a
  // drop-down list, its items one to a line.
  std::optional<QString> caption;
  int left, top, width, height;  // twips
};

inline void expectPlacements(const QWidget& window, std::initializer_list<Placement> placements) {
  for (const Placement& p : placements) {
    SCOPED_TRACE(p.name.toStdString());
    QWidget* w = window.findChild<QWidget*>(p.name, Qt::FindDirectChildrenOnly);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), fromTwips(p.left, p.top, p.width, p.height));
    QString caption;
    switch (p.kind) {
      case Placement::Kind::Label:
        ASSERT_NE(qobject_cast<QLabel*>(w), nullptr);
        caption = qobject_cast<QLabel*>(w)->text();
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
        break;
      case Placement::Kind::TextBox: ASSERT_NE(qobject_cast<QLineEdit*>(w), nullptr); break;
      case Placement::Kind::Button:
        ASSERT_NE(qobject_cast<QPushButton*>(w), nullptr);
        caption = qobject_cast<QPushButton*>(w)->text();
        break;
      case Placement::Kind::DropDown: {
        auto* list = qobject_cast<QComboBox*>(w);
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE(list->isEditable());
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
        caption = items.join(u'\n');
        break;
      }
    }
    if (p.caption) {
      EXPECT_EQ(caption, *p.caption);
    }
  }
}

// A top-level window of fixed size in twips, with a close box and no minimise or maximise box.
inline void expectFixedWindow(const QWidget& window, const QString& name, const QString& caption, int widthTwips,
                              int heightTwips) {
  EXPECT_EQ(window.objectName(), name);
  EXPECT_EQ(window.windowTitle(), caption);
  EXPECT_TRUE(window.isWindow());
  EXPECT_EQ(window.size(), QSize(widthTwips / 15, heightTwips / 15));
  EXPECT_EQ(window.minimumSize(), window.size());
  EXPECT_EQ(window.maximumSize(), window.size());
  Qt::WindowFlags flags = window.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(window.windowIcon().isNull());
}

// The controls the focus visits with count presses of Tab in the active window.
inline QStringList tabVisits(int count) {
  QStringList visited;
  for (int i = 0; i < count && QApplication::focusWidget(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
  }
  return visited;
}

// Lets the windows' thread run until done says so; false when it does not within the time.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QTest::qWait(5);
  }
  return true;
}

// Does what starts a conversion in the settings window, and waits until the conversion is over
// and the box that tells how it ended is closed; false when none ended within the time.
inline bool finishConversion(gui::FrmSetting& window, const std::function<void()>& start) {
  QSignalSpy ended(&window, &gui::FrmSetting::conversionEnded);
  start();
  return waitUntil([&] { return !ended.isEmpty(); });
}

}  // namespace folimar::test
