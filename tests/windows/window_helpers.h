// Finding a window's controls by name, typing into them and showing a window with the focus,
// for the windows' tests.
#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRect>
#include <QString>
#include <QTest>
#include <QWidget>

#include <stdexcept>
#include <string>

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

// A rectangle of a layout table, given in twips, in device-independent pixels.
inline QRect fromTwips(int left, int top, int width, int height) {
  return QRect(left / 15, top / 15, width / 15, height / 15);
}

}  // namespace folimar::test
