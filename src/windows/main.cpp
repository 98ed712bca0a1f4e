#include <QApplication>

#include "windows/frmsetting.h"
#include "windows/qtdesktop.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName("folimar");
  folimar::windows::QtDesktop desktop;
  folimar::windows::FrmSetting frmSetting(desktop);
  frmSetting.show();
  return app.exec();
}
