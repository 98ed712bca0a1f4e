#include "app/gui/qtdesktop.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "app/qtext.h"
#include "text/shown.h"

namespace folimar::gui {

using app::toQString;

namespace {

void showBox(QMessageBox::Icon icon, const std::u16string& title, const std::u16string& text) {
  // A box may come up while a conversion holds the wait cursor; the user must see an arrow.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  // A control or direction character from the data is shown as its code, never obeyed.
  QMessageBox box(icon, toQString(shownMessage(title)), toQString(shownMessage(text)), QMessageBox::Ok,
                  QApplication::activeWindow());
  // Names from the data may hold "<b>" and the like: shown as they are, never taken for markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
  QApplication::restoreOverrideCursor();
}

}  // namespace

void QtDesktop::showWarning(const std::u16string& title, const std::u16string& text) {
  showBox(QMessageBox::Warning, title, text);
}

void QtDesktop::showMessage(const std::u16string& title, const std::u16string& text) {
  showBox(QMessageBox::NoIcon, title, text);
}

void QtDesktop::showError(const std::u16string& title, const std::u16string& text) {
  showBox(QMessageBox::Critical, title, text);
}

bool QtDesktop::askYesNo(const std::u16string& title, const std::u16string& text) {
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  QMessageBox box(QMessageBox::Question, toQString(title), toQString(text), QMessageBox::Yes | QMessageBox::No,
                  QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  // Qt's own words would follow the desktop's language; the program speaks Japanese throughout.
  box.button(QMessageBox::Yes)->setText(QStringLiteral("はい"));
  box.button(QMessageBox::No)->setText(QStringLiteral("いいえ"));
  box.setDefaultButton(QMessageBox::Yes);
  bool yes = box.exec() == QMessageBox::Yes;
  QApplication::restoreOverrideCursor();
  return yes;
}

void QtDesktop::endProgram() { QCoreApplication::exit(0); }

}  // namespace folimar::gui
