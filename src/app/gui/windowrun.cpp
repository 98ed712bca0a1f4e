#include "app/gui/windowrun.h"

#include <QApplication>
#include <QWidget>

#include <utility>

#include "app/choicewords.h"
#include "app/gui/desktop.h"
#include "app/gui/frmprogress.h"
#include "convert/startconvert.h"
#include "convert/storedentries.h"
#include "files/stopwait.h"

namespace folimar::gui {
namespace {

// A run shorter than this shows no progress window, only the wait cursor.
constexpr std::chrono::milliseconds kQuietTime{500};
// The progress window is redrawn at most ten times a second.
constexpr std::chrono::milliseconds kRedrawInterval{100};

}  // namespace

void WindowRun::Reports::showWarning(const std::u16string& title, const std::u16string& text) {
  std::unique_lock lock(run_.warningMutex_);
  if (run_.abandoned_) return;
  run_.warning_ = Warning{title, text};
  emit run_.warningWaiting(QPrivateSignal());
  run_.warningClosed_.wait(lock, [this] { return !run_.warning_ || run_.abandoned_; });
}

void WindowRun::Reports::progress(const Progress& progress) {
  run_.pagesWritten_.store(progress.pagesWritten, std::memory_order_relaxed);
  run_.bytesRead_.store(progress.bytesRead, std::memory_order_relaxed);
  run_.databaseSize_.store(progress.databaseSize.value_or(kUnknownSize), std::memory_order_relaxed);
}

bool WindowRun::Reports::stopRequested() { return run_.stop_.load(std::memory_order_relaxed); }

WindowRun::WindowRun(const Entries& entries, Desktop& desktop, QWidget& over, Ended ended)
    : QObject(&over), desktop_(desktop), over_(over), ended_(std::move(ended)) {
  // Until the progress window comes, the cursor tells that the click was taken.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  waitCursor_ = true;
  redrawTimer_.setInterval(kRedrawInterval);
  connect(&redrawTimer_, &QTimer::timeout, this, &WindowRun::redraw);
  QTimer::singleShot(kQuietTime, this, &WindowRun::showProgressWindow);
  connect(this, &WindowRun::warningWaiting, this, &WindowRun::showWaitingWarning, Qt::QueuedConnection);
  connect(this, &WindowRun::runEnded, this, &WindowRun::finish, Qt::QueuedConnection);
  // A stop the last run asked for is over.
  stopwait::clear();
  worker_ = std::thread([this, entries] {
    outcome_ = convertWithStoredSettings(entries);
    finished_ = true;
    emit runEnded(QPrivateSignal());
  });
}

Outcome WindowRun::convertWithStoredSettings(const Entries& entries) {
  RunRequest request{entries, {}, SaveEntries::Yes};
  try {
    // On the run's thread: a settings file that is a pipe waits here, where a stop ends the wait.
    request.stored = loadStoredSettings(MissingSettings::Create);
  } catch (const Stopped&) {
    return {Outcome::Kind::Stopped, {}, 0};
  }
  return startconvert(request, reports_);
}

void WindowRun::askStop() {
  stop_ = true;
  // Ends a wait for a pipe's bytes as well.
  stopwait::request();
}

WindowRun::~WindowRun() {
  askStop();
  {
    std::lock_guard lock(warningMutex_);
    abandoned_ = true;
  }
  warningClosed_.notify_one();
  if (worker_.joinable()) {
    worker_.join();
    // The settings window reads its file on its own thread, where a stop would be thrown at nobody.
    stopwait::clear();
  }
  delete progressWindow_;
  endWaitCursor();
}

void WindowRun::showWaitingWarning() {
  Warning warning;
  {
    std::lock_guard lock(warningMutex_);
    if (!warning_) return;
    warning = *warning_;
  }
  // The box waits in a loop of its own, where this run may be asked to stop or go away: the lock
  // is not held over it.
  boxOpen_ = true;
  desktop_.showWarning(warning.title, app::inFaceWords(warning.text));
  boxOpen_ = false;
  {
    std::lock_guard lock(warningMutex_);
    warning_.reset();
  }
  warningClosed_.notify_one();
}

void WindowRun::showProgressWindow() {
  if (finished_) return;
  // Over an open warning it would hide the box the run is waiting for.
  if (boxOpen_) {
    QTimer::singleShot(kRedrawInterval, this, &WindowRun::showProgressWindow);
    return;
  }
  endWaitCursor();
  progressWindow_ = new FrmProgress(over_);
  connect(progressWindow_, &FrmProgress::stopAsked, this, &WindowRun::askStop);
  redraw();
  progressWindow_->show();
  redrawTimer_.start();
}

void WindowRun::redraw() {
  if (!progressWindow_) return;
  Progress progress;
  progress.pagesWritten = pagesWritten_.load(std::memory_order_relaxed);
  progress.bytesRead = bytesRead_.load(std::memory_order_relaxed);
  std::uint64_t size = databaseSize_.load(std::memory_order_relaxed);
  if (size != kUnknownSize) progress.databaseSize = size;
  progressWindow_->showProgress(progress, std::chrono::steady_clock::now() - started_);
}

void WindowRun::finish() {
  worker_.join();
  stopwait::clear();
  redrawTimer_.stop();
  if (progressWindow_) {
    progressWindow_->hide();
    progressWindow_->deleteLater();
  }
  endWaitCursor();
  ended_(outcome_);
}

void WindowRun::endWaitCursor() {
  if (!waitCursor_) return;
  QApplication::restoreOverrideCursor();
  waitCursor_ = false;
}

}  // namespace folimar::gui
