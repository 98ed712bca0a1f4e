#include "app/cli/consoleplatform.h"

#include "app/cli/stopsignals.h"
#include "text/codepage.h"

namespace folimar::cli {

ConsolePlatform::ConsolePlatform(std::ostream& out, std::ostream& err, bool showProgress)
    : out_(out), err_(err) {
  if (showProgress) progress_.emplace(err);
}

void ConsolePlatform::showWarning(const std::u16string& title, const std::u16string& text) {
  finishProgress();
  err_ << "folimar: " << codepage::toUtf8(title) << ": " << codepage::toUtf8(text) << std::endl;
}

void ConsolePlatform::showMessage(const std::u16string& /*title*/, const std::u16string& text) {
  finishProgress();
  out_ << codepage::toUtf8(text) << std::endl;
}

void ConsolePlatform::endProgram() { endAsked_ = true; }

void ConsolePlatform::progress(std::uint64_t pagesWritten) {
  if (progress_) progress_->update(pagesWritten);
}

bool ConsolePlatform::stopRequested() { return stopSignal() != 0; }

void ConsolePlatform::finishProgress() {
  if (progress_) progress_->finish();
}

}  // namespace folimar::cli
