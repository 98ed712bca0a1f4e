// What the conversion asks of the desktop: message boxes and the end of the program.
#pragma once

#include <string>

namespace folimar {

class Platform {
public:
  virtual ~Platform() = default;
  // A modal box with the warning icon and one OK button.
  virtual void showWarning(const std::u16string& title, const std::u16string& text) = 0;
  // A modal box without icon and one OK button.
  virtual void showMessage(const std::u16string& title, const std::u16string& text) = 0;
  // Ends the program at once; a caller returns right after asking for it.
  virtual void endProgram() = 0;
};

}  // namespace folimar
