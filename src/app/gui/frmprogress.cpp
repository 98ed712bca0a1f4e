#include "app/gui/frmprogress.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "app/gui/formlayout.h"

namespace folimar::gui {
namespace {

using namespace Qt::StringLiterals;

// The bar's steps: finer than any bar is wide.
constexpr int kBarSteps = 1000;

QString pagesLine(std::uint64_t pages, long long perSecond) {
  return u"書き出したページ: %1（%2 ページ/秒）"_s.arg(pages).arg(perSecond);
}

}  // namespace

FrmProgress::FrmProgress(QWidget& over) : QWidget(&over) {
  setUpFixedWindow(*this, "frmProgress", u"FOLIMAR 変換中"_s, 4815, 1575);
  setWindowModality(Qt::ApplicationModal);

  prgDatabase_ = addProgressBar(*this, "prgDatabase", twips(120, 240, 4575, 255));
  lblPages_ = addLabel(*this, "lblPages", pagesLine(0, 0), twips(120, 600, 4575, 255));
  cmdStop_ = addButton(*this, "cmdStop", u"中止"_s, twips(3480, 1020, 1215, 375));
  cmdStop_->setFocus();
  connect(cmdStop_, &QPushButton::clicked, this, &FrmProgress::askStop);

  // Over the middle of the settings window, which it stands for while the run goes on.
  move(over.geometry().center() - rect().center());
}

void FrmProgress::showProgress(const Progress& progress, std::chrono::duration<double> elapsed) {
  if (progress.databaseSize && *progress.databaseSize > 0) {
    prgDatabase_->setRange(0, kBarSteps);
    double share = static_cast<double>(progress.bytesRead) / static_cast<double>(*progress.databaseSize);
    prgDatabase_->setValue(static_cast<int>(std::lround(std::min(share, 1.0) * kBarSteps)));
  } else {
    prgDatabase_->setRange(0, 0);
  }
  double seconds = elapsed.count();
  long long perSecond = seconds > 0 ? std::llround(static_cast<double>(progress.pagesWritten) / seconds) : 0;
  lblPages_->setText(pagesLine(progress.pagesWritten, perSecond));
}

void FrmProgress::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    askStop();
    return;
  }
  QWidget::keyPressEvent(event);
}

void FrmProgress::closeEvent(QCloseEvent* event) {
  event->ignore();
  askStop();
}

void FrmProgress::askStop() {
  if (!cmdStop_->isEnabled()) return;
  // Greyed, so the user sees that the stop was taken and is under way.
  cmdStop_->setEnabled(false);
  emit stopAsked();
}

}  // namespace folimar::gui
