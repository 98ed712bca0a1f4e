/*
 * Connects a conversion's platform calls to the terminal. Warnings go to err in the faces' words,
 * progress is drawn only when asked for, and a recorded stop signal asks the run to stop.
 */
#include "app/cli/consoleplatform.h"

#include "app/choicewords.h"
#include "app/cli/stopsignals.h"
#include "app/cli/terminaltext.h"

namespace folimar::cli {

ConsolePlatform::ConsolePlatform(std::ostream& err, bool showProgress) : err_(err) {
  if (showProgress) progress_.emplace(err);
}

void ConsolePlatform::showWarning(const std::u16string& title, const std::u16string& text) {
  // Ends any progress line first, so the warning starts on a line of its own.
  finishProgress();
  err_ << "folimar: " << terminalText(title) << ": " << terminalText(app::inFaceWords(text)) << std::endl;
}

void ConsolePlatform::progress(const Progress& progress) {
  if (progress_) progress_->update(progress.pagesWritten);
}

bool ConsolePlatform::stopRequested() { return stopSignal() != 0; }

void ConsolePlatform::finishProgress() {
  if (progress_) progress_->finish();
}

}  // namespace folimar::cli
