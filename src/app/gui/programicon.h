// The program's icon: a table of records turning into a stack of pages, drawn in code so the
// window icon and the installed PNG files are the same picture.
#pragma once

#include <QIcon>
#include <QImage>

namespace folimar::gui {

// A square picture of size × size pixels on a transparent ground.
QImage drawProgramIcon(int size);

QIcon programIcon();

}  // namespace folimar::gui
