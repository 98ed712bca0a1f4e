// What the windows ask of the desktop: message boxes and the end of the program. Tests put a
// recording double in its place.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace folimar::gui {

class Desktop {
public:
  virtual ~Desktop() = default;
  // A modal box with the warning icon and one OK button.
  virtual void showWarning(const std::u16string& title, const std::u16string& text) = 0;
  // A modal box without icon and one OK button.
  virtual void showMessage(const std::u16string& title, const std::u16string& text) = 0;
  // A modal box with the error icon and one OK button.
  virtual void showError(const std::u16string& title, const std::u16string& text) = 0;
  // A modal box with the question icon and the buttons はい and いいえ; true for はい, which is
  // the default button.
  virtual bool askYesNo(const std::u16string& title, const std::u16string& text) = 0;
  // Ends the program as soon as the running handler returns; open windows close unsaved.
  virtual void endProgram() = 0;
};

// The title of the box that shows a failure.
inline constexpr std::u16string_view kFailureTitle = u"FOLIMAR エラー";

// The failure's text in an error box, and then the end of the program: no command goes on after
// a failure.
void showFailure(Desktop& desktop, const std::u16string& text);

// Runs a command of a window. A failure that escapes it is shown as showFailure shows it.
void runCommand(Desktop& desktop, const std::function<void()>& command);

}  // namespace folimar::gui
