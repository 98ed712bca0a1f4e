#include <QApplication>

#include <csignal>

#include "windows/frmsetting.h"
#include "windows/qtdesktop.h"

int main(int argc, char* argv[]) {
  // Past a file-size limit (ulimit -f) the write then fails and the failure is reported, instead
  // of the signal ending the program without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName("folimar");
  folimar::windows::QtDesktop desktop;
  folimar::windows::FrmSetting frmSetting(desktop);
  frmSetting.show();
  return app.exec();
}
