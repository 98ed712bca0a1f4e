// Writes the program's icon as PNG files for the desktop's icon theme:
// <folder>/<n>x<n>/apps/folimar.png for each size given; the build gives the sizes the theme
// looks for.
#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

#include "app/gui/programicon.h"

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: folimar_icon <folder> <size>...\n");
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    if (size <= 0) {
      std::fprintf(stderr, "folimar_icon: not a size: %s\n", argv[i]);
      return 2;
    }
    QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    if (!QDir().mkpath(folder) || !folimar::gui::drawProgramIcon(size).save(folder + "/folimar.png")) {
      std::fprintf(stderr, "folimar_icon: cannot write %s\n", qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
