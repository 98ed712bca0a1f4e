// The desktop of the real program: Qt message boxes, and the end of Qt's event loop.
#pragma once

#include "app/gui/desktop.h"

namespace folimar::gui {

class QtDesktop final : public Desktop {
public:
  void showWarning(const std::u16string& title, const std::u16string& text) override;
  void showMessage(const std::u16string& title, const std::u16string& text) override;
  void showError(const std::u16string& title, const std::u16string& text) override;
  bool askYesNo(const std::u16string& title, const std::u16string& text) override;
  // Leaves the event loop as soon as the running handler returns.
  void endProgram() override;
};

}  // namespace folimar::gui
