// The platform of a conversion from the command line: a warning goes to the terminal, the
// progress line is drawn, and a stop signal stops the run.
#pragma once

#include <optional>
#include <ostream>

#include "app/cli/progressline.h"
#include "convert/platform.h"

namespace folimar::cli {

class ConsolePlatform final : public Platform {
public:
  // Warnings and the progress line go to err; the progress line only when asked for.
  ConsolePlatform(std::ostream& err, bool showProgress);

  void showWarning(const std::u16string& title, const std::u16string& text) override;
  void progress(const Progress& progress) override;
  // True once a stop signal came.
  bool stopRequested() override;

  // Ends the progress line, so that what follows starts on a line of its own.
  void finishProgress();

private:
  std::ostream& err_;
  std::optional<ProgressLine> progress_;
};

}  // namespace folimar::cli
