// A platform for tests: it shows nothing and ends nothing, but keeps every box and every request
// to end the program in the order they came, so a test can check what the user would have seen.
#pragma once

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "convert/platform.h"
#include "text/codepage.h"

namespace folimar::test {

struct PlatformEvent {
  enum class Kind { Warning, Message, EndProgram };
  Kind kind;
  // Empty for EndProgram.
  std::u16string title;
  std::u16string text;

  bool operator==(const PlatformEvent&) const = default;
};

// Lets gtest show the Japanese texts readably when a comparison fails.
inline void PrintTo(const PlatformEvent& event, std::ostream* out) {
  switch (event.kind) {
    case PlatformEvent::Kind::Warning: *out << "Warning"; break;
    case PlatformEvent::Kind::Message: *out << "Message"; break;
    case PlatformEvent::Kind::EndProgram: *out << "EndProgram"; return;
  }
  *out << "{title=\"" << codepage::toUtf8(event.title) << "\", text=\""
       << codepage::toUtf8(event.text) << "\"}";
}

inline PlatformEvent warningBox(std::u16string title, std::u16string text) {
  return {PlatformEvent::Kind::Warning, std::move(title), std::move(text)};
}
inline PlatformEvent messageBox(std::u16string title, std::u16string text) {
  return {PlatformEvent::Kind::Message, std::move(title), std::move(text)};
}
inline PlatformEvent endProgramRequest() { return {PlatformEvent::Kind::EndProgram, {}, {}}; }

class RecordingPlatform : public Platform {
public:
  void showWarning(const std::u16string& title, const std::u16string& text) override {
    events.push_back(warningBox(title, text));
  }
  void showMessage(const std::u16string& title, const std::u16string& text) override {
    events.push_back(messageBox(title, text));
  }
  void endProgram() override { events.push_back(endProgramRequest()); }

  bool endAsked() const {
    return std::any_of(events.begin(), events.end(), [](const PlatformEvent& e) {
      return e.kind == PlatformEvent::Kind::EndProgram;
    });
  }

  // Boxes and end requests, in the order they were asked for.
  std::vector<PlatformEvent> events;
};

}  // namespace folimar::test
