// Takes the pictures of the two windows for the README: opens the real windows on a copy of the
// sample kit, on whatever platform Qt is given (offscreen in scripts/screenshots.sh), and grabs
// them to PNG.   folimar_screenshots <kit folder> <picture folder>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <filesystem>

#include "app/gui/desktop.h"
#include "app/gui/frmextext.h"
#include "app/gui/frmsetting.h"

namespace {

// Nothing is converted here, so no box ever comes up.
class SilentDesktop final : public folimar::gui::Desktop {
public:
  void showWarning(const std::u16string&, const std::u16string&) override {}
  void showMessage(const std::u16string&, const std::u16string&) override {}
  void showError(const std::u16string&, const std::u16string&) override {}
  bool askYesNo(const std::u16string&, const std::u16string&) override { return false; }
  void endProgram() override {}
};

bool save(QWidget& window, const QString& file) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  QTest::qWait(50);
  return window.grab().save(file);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: folimar_screenshots <kit folder> <picture folder>\n");
    return 2;
  }
  QString pictures = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  QTemporaryDir work;
  namespace fs = std::filesystem;
  for (const auto& entry : fs::directory_iterator(argv[1]))
    fs::copy_file(entry.path(), fs::path(work.path().toStdString()) / entry.path().filename());
  QDir::setCurrent(work.path());

  SilentDesktop desktop;
  folimar::gui::FrmSetting frmSetting(desktop);
  bool ok = save(frmSetting, pictures + "/frmsetting.png");
  frmSetting.findChild<QPushButton*>("cmdExtext")->click();
  folimar::gui::FrmExtext* frmExtext = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<folimar::gui::FrmExtext*>(w)) frmExtext = found;
  ok = ok && frmExtext && save(*frmExtext, pictures + "/frmextext.png");
  if (!ok) std::fprintf(stderr, "folimar_screenshots: cannot take the pictures\n");
  return ok ? 0 : 1;
}
