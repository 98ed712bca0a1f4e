#include "app/gui/desktop.h"

#include "text/failure.h"

namespace folimar::gui {

void runCommand(Desktop& desktop, const std::function<void()>& command) {
  std::u16string text;
  try {
    command();
    return;
  } catch (...) {
    text = failureText();
  }
  desktop.showError(u"FOLIMAR エラー", text);
  desktop.endProgram();
}

}  // namespace folimar::gui
