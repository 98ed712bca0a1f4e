// The platform of a conversion from the command line: the boxes' texts go to the terminal, and
// the end of the program is remembered for the exit status.
#pragma once

#include <optional>
#include <ostream>

#include "app/cli/progressline.h"
#include "convert/platform.h"

namespace folimar::cli {

class ConsolePlatform final : public Platform {
public:
  // The end-of-run report goes to out, warnings and the progress line to err; the progress line
  // only when asked for.
  ConsolePlatform(std::ostream& out, std::ostream& err, bool showProgress);

  void showWarning(const std::u16string& title, const std::u16string& text) override;
  void showMessage(const std::u16string& title, const std::u16string& text) override;
  void endProgram() override;
  void progress(std::uint64_t pagesWritten) override;
  // True once a stop signal came.
  bool stopRequested() override;

  // Ends the progress line, so that what follows starts on a line of its own.
  void finishProgress();
  bool endAsked() const { return endAsked_; }

private:
  std::ostream& out_;
  std::ostream& err_;
  std::optional<ProgressLine> progress_;
  bool endAsked_ = false;
};

}  // namespace folimar::cli
