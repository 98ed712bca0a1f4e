// The progress window of a conversion from the settings window: how much of the database has
// been read, the pages written and how many a second, and 中止, which stops the run after the
// page being written.
#pragma once

#include <QWidget>

#include <chrono>

#include "convert/platform.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace folimar::gui {

class FrmProgress : public QWidget {
  Q_OBJECT

public:
  // Modal, over the window it is given; it shows no progress until told.
  explicit FrmProgress(QWidget& over);

  // elapsed is the time the run has taken, for the pages per second. A database without a size
  // gives a busy bar.
  void showProgress(const Progress& progress, std::chrono::duration<double> elapsed);

signals:
  // 中止, Esc or the close box. The window stays until the run has stopped, which takes up to a
  // page; it is asked once.
  void stopAsked();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void askStop();

  QProgressBar* prgDatabase_;
  QLabel* lblPages_;
  QPushButton* cmdStop_;
};

}  // namespace folimar::gui
