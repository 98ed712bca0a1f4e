// A conversion started by 変換開始, run on a thread of its own so that the windows go on
// answering. Once it has taken half a second, the progress window comes up over the settings
// window; a warning the run shows comes up on the windows' thread, the run waiting for its OK;
// the stop the progress window asks for ends the run after the page being written, or at once
// while it waits for a pipe's bytes.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "convert/entries.h"
#include "convert/outcome.h"
#include "convert/platform.h"

class QWidget;

namespace folimar::gui {

class Desktop;
class FrmProgress;

class WindowRun final : public QObject {
  Q_OBJECT

public:
  using Ended = std::function<void(const Outcome&)>;

  // Starts the run at once, with the stored settings as they are then (the replacement-text
  // window may have changed them since the settings window opened); over is the window the progress window covers. ended is called on
  // the windows' thread once the run is over and the progress window is gone.
  WindowRun(const Entries& entries, Desktop& desktop, QWidget& over, Ended ended);
  // A run still going is asked to stop, and waited for; ended is not called then. A read that
  // waits, on a pipe say, ends at once, as on the command line.
  ~WindowRun() override;
  WindowRun(const WindowRun&) = delete;
  WindowRun& operator=(const WindowRun&) = delete;

signals:
  // Sent by the run's thread, queued to the windows' thread. They carry nothing: what they tell of
  // waits in warning_ and outcome_, which cross threads under warningMutex_ or after the join, an
  // order the thread sanitizer sees; it cannot see the locks of Qt's event queue.
  void warningWaiting(QPrivateSignal);
  void runEnded(QPrivateSignal);

private:
  static constexpr std::uint64_t kUnknownSize = UINT64_MAX;

  // What the run's thread sees of the windows.
  class Reports final : public Platform {
  public:
    explicit Reports(WindowRun& run) : run_(run) {}
    void showWarning(const std::u16string& title, const std::u16string& text) override;
    void progress(const Progress& progress) override;
    bool stopRequested() override;

  private:
    WindowRun& run_;
  };

  // On the run's thread.
  Outcome convertWithStoredSettings(const Entries& entries);
  struct Warning {
    std::u16string title;
    std::u16string text;
  };

  void askStop();
  void showWaitingWarning();
  void showProgressWindow();
  void redraw();
  void finish();
  void endWaitCursor();

  Desktop& desktop_;
  QWidget& over_;
  Ended ended_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  Reports reports_{*this};

  // Written by the run's thread after each page and read by the redraw timer: a page costs three
  // stores that wait for nothing.
  std::atomic<std::uint64_t> pagesWritten_{0};
  std::atomic<std::uint64_t> bytesRead_{0};
  std::atomic<std::uint64_t> databaseSize_{kUnknownSize};
  std::atomic<bool> stop_{false};
  // Set by the run's thread as its last act, so that a run that has just ended shows no window.
  std::atomic<bool> finished_{false};

  // A warning on its way to the windows' thread; emptied by its OK on the way back.
  std::mutex warningMutex_;
  std::condition_variable warningClosed_;
  std::optional<Warning> warning_;
  // The run outlived its window: a warning is answered at once, as nobody is there to see it.
  bool abandoned_ = false;
  // On the windows' thread: a warning box is open, so the progress window waits for it.
  bool boxOpen_ = false;

  // Written by the run's thread as it ends; read once it is joined.
  Outcome outcome_;

  bool waitCursor_ = false;
  QPointer<FrmProgress> progressWindow_;
  QTimer redrawTimer_;
  std::thread worker_;
};

}  // namespace folimar::gui
