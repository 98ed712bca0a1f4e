// Chooses the program's face: the command line when it is given an action, else the windows.
#include <QApplication>

#include <csignal>
#include <string>
#include <vector>

#include "app/cli/runcommandline.h"
#include "app/gui/frmsetting.h"
#include "app/gui/qtdesktop.h"

namespace cli = folimar::cli;
namespace gui = folimar::gui;

int main(int argc, char* argv[]) {
  // Past a file-size limit (ulimit -f) a write then fails and the failure is reported, instead of
  // the signal ending the program without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  // Decided before any application object exists: a command line needs no display.
  cli::CommandLine command = cli::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (command.action != cli::CommandLine::Action::OpenWindows) return cli::runCommandLine(command);

  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName("folimar");
  gui::QtDesktop desktop;
  gui::FrmSetting frmSetting(desktop);
  frmSetting.show();
  return app.exec();
}
