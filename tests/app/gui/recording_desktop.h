// A desktop for the windows' tests: it shows nothing and ends nothing, but keeps the boxes, the
// end requests, the cursor the user would have seen over each box and whether each came up on the
// windows' thread, and answers its questions as the test told it to.
#pragma once

#include <QApplication>
#include <QCursor>
#include <QThread>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/gui/desktop.h"
#include "text/codepage.h"

namespace folimar::test {

struct DesktopEvent {
  enum class Kind { Warning, Message, Question, EndProgram };
  Kind kind;
  // Empty for EndProgram.
  std::u16string title;
  std::u16string text;

  bool operator==(const DesktopEvent&) const = default;
};

// Lets gtest show the Japanese texts readably when a comparison fails.
inline void PrintTo(const DesktopEvent& event, std::ostream* out) {
  switch (event.kind) {
    case DesktopEvent::Kind::Warning: *out << "Warning"; break;
    case DesktopEvent::Kind::Message: *out << "Message"; break;
    case DesktopEvent::Kind::Question: *out << "Question"; break;
    case DesktopEvent::Kind::EndProgram: *out << "EndProgram"; return;
  }
  *out << "{title=\"" << codepage::toUtf8(event.title) << "\", text=\"" << codepage::toUtf8(event.text) << "\"}";
}

inline DesktopEvent warningBox(std::u16string title, std::u16string text) {
  return {DesktopEvent::Kind::Warning, std::move(title), std::move(text)};
}
inline DesktopEvent messageBox(std::u16string title, std::u16string text) {
  return {DesktopEvent::Kind::Message, std::move(title), std::move(text)};
}
inline DesktopEvent questionBox(std::u16string title, std::u16string text) {
  return {DesktopEvent::Kind::Question, std::move(title), std::move(text)};
}
inline DesktopEvent endProgramRequest() { return {DesktopEvent::Kind::EndProgram, {}, {}}; }

struct ErrorBox {
  std::u16string title;
  std::u16string text;
  // Whether the end of the program had been asked for before the box came up.
  bool afterEnd = false;
};

class RecordingDesktop final : public gui::Desktop {
public:
  void showWarning(const std::u16string& title, const std::u16string& text) override {
    noteBox();
    events.push_back(warningBox(title, text));
  }
  void showMessage(const std::u16string& title, const std::u16string& text) override {
    noteBox();
    events.push_back(messageBox(title, text));
  }
  void showError(const std::u16string& title, const std::u16string& text) override {
    noteBox();
    errors.push_back({title, text, endAsked()});
  }
  // The next of answers, in order; いいえ once they run out.
  bool askYesNo(const std::u16string& title, const std::u16string& text) override {
    noteBox();
    events.push_back(questionBox(title, text));
    if (answers.empty()) return false;
    bool yes = answers.front();
    answers.erase(answers.begin());
    return yes;
  }
  void endProgram() override { events.push_back(endProgramRequest()); }

  bool endAsked() const {
    return std::any_of(events.begin(), events.end(),
                       [](const DesktopEvent& e) { return e.kind == DesktopEvent::Kind::EndProgram; });
  }

  // The user's answers to the questions to come, true for はい.
  std::vector<bool> answers;
  // Warning, message and question boxes and end requests, in order.
  std::vector<DesktopEvent> events;
  std::vector<ErrorBox> errors;
  // The application's cursor at each box; ArrowCursor when none was set.
  std::vector<Qt::CursorShape> cursorAtBoxes;
  // False once a box was asked for from another thread than the windows'.
  bool onWindowThread = true;

private:
  void noteBox() {
    onWindowThread = onWindowThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    const QCursor* cursor = QApplication::overrideCursor();
    cursorAtBoxes.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
  }
};

}  // namespace folimar::test
