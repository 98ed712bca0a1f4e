/*
 * Shows a failure in an error box and then ends the program, and wraps window commands so that any
 * exception they throw ends the same way.
 */
#include "app/gui/desktop.h"

#include "text/failure.h"

namespace folimar::gui {

void showFailure(Desktop& desktop, const std::u16string& text) {
  desktop.showError(std::u16string(kFailureTitle), text);
  desktop.endProgram();
}

void runCommand(Desktop& desktop, const std::function<void()>& command) {
  std::u16string text;
  try {
    command();
    return;
  } catch (...) {
    text = failureText();
  }
  showFailure(desktop, text);
}

}  // namespace folimar::gui
