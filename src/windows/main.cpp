#include <QApplication>

#include <csignal>
#include <string>
#include <vector>

#include "windows/convertcommand.h"
#include "windows/frmsetting.h"
#include "windows/qtdesktop.h"

int main(int argc, char* argv[]) {
  // Past a file-size limit (ulimit -f) a write then fails and the failure is reported, instead of
  // the signal ending the program without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  using namespace folimar::windows;
  // Decided before any application object exists: a command line needs no display.
  CommandLine command = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (command.action != CommandLine::Action::OpenWindows) return runCommandLine(command);

  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName("folimar");
  QtDesktop desktop;
  FrmSetting frmSetting(desktop);
  frmSetting.show();
  return app.exec();
}
