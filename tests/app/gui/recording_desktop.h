// A desktop for the windows' tests: it shows nothing and ends nothing, but keeps the boxes, the
// end requests and the cursor the user would have seen over each box.
#pragma once

#include <QApplication>
#include <QCursor>

#include <string>
#include <vector>

#include "app/gui/desktop.h"
#include "support/recording_platform.h"

namespace folimar::test {

struct ErrorBox {
  std::u16string title;
  std::u16string text;
  // Whether the end of the program had been asked for before the box came up.
  bool afterEnd = false;
};

class RecordingDesktop final : public gui::Desktop {
public:
  void showWarning(const std::u16string& title, const std::u16string& text) override {
    noteCursor();
    platform.showWarning(title, text);
  }
  void showMessage(const std::u16string& title, const std::u16string& text) override {
    noteCursor();
    platform.showMessage(title, text);
  }
  void showError(const std::u16string& title, const std::u16string& text) override {
    noteCursor();
    errors.push_back({title, text, platform.endAsked()});
  }
  void endProgram() override { platform.endProgram(); }

  // Warning and message boxes and end requests, in order.
  RecordingPlatform platform;
  std::vector<ErrorBox> errors;
  // The application's cursor at each box; ArrowCursor when none was set.
  std::vector<Qt::CursorShape> cursorAtBoxes;

private:
  void noteCursor() {
    const QCursor* cursor = QApplication::overrideCursor();
    cursorAtBoxes.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
  }
};

}  // namespace folimar::test
