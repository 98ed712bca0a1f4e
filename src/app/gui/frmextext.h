// The replacement-text window: the five replacement-text file names, shown from the settings
// file and written back to it by Ok, every other stored value kept.
#pragma once

#include <QWidget>

#include <array>

#include "settings/keys.h"

class QLineEdit;
class QPushButton;

namespace folimar::gui {

class Desktop;

class FrmExtext : public QWidget {
  Q_OBJECT

public:
  // Loads at once from the settings file. The window deletes itself when it closes, so the
  // next opening loads afresh.
  explicit FrmExtext(Desktop& desktop);

private:
  void load();
  void cmdOkClick();

  Desktop& desktop_;
  // Box k - 1 shows slot k.
  std::array<QLineEdit*, keys::EXTEXTMAX> txtExtextfile_;
  QPushButton* cmdOk_;
};

}  // namespace folimar::gui
