// Writes the program's icon as PNG files for the desktop's icon theme:
// <folder>/<n>x<n>/apps/folimar.png for each size the theme looks for.
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

#include "windows/programicon.h"

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: folimar_icon <folder>\n");
    return 2;
  }
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    if (!QDir().mkpath(folder) || !folimar::windows::drawProgramIcon(size).save(folder + "/folimar.png")) {
      std::fprintf(stderr, "folimar_icon: cannot write %s\n", qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
