// A platform for tests: it shows nothing, but keeps every warning in the order they came, so a
// test can check what the user would have seen during the run.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "convert/platform.h"
#include "text/codepage.h"

namespace folimar::test {

struct WarningBox {
  std::u16string title;
  std::u16string text;

  bool operator==(const WarningBox&) const = default;
};

// Lets gtest show the Japanese texts readably when a comparison fails.
inline void PrintTo(const WarningBox& box, std::ostream* out) {
  *out << "Warning{title=\"" << codepage::toUtf8(box.title) << "\", text=\"" << codepage::toUtf8(box.text) << "\"}";
}

class RecordingPlatform : public Platform {
public:
  void showWarning(const std::u16string& title, const std::u16string& text) override {
    warnings.push_back({title, text});
  }

  std::vector<WarningBox> warnings;
};

}  // namespace folimar::test
