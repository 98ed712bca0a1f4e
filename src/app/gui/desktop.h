// What the windows ask of the desktop: the conversion's boxes and the end of the program, and
// the box that reports a failure. Tests put a recording double in its place.
#pragma once

#include <functional>
#include <string>

#include "convert/platform.h"

namespace folimar::gui {

class Desktop : public Platform {
public:
  // A modal box with the error icon and one OK button.
  virtual void showError(const std::u16string& title, const std::u16string& text) = 0;
};

// Runs a command of a window. A failure that escapes it is shown in an error box that names it,
// and then the program ends: no command goes on after a failure.
void runCommand(Desktop& desktop, const std::function<void()>& command);

}  // namespace folimar::gui
