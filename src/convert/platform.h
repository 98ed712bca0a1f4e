// What the conversion asks of the desktop: message boxes, the end of the program, news of how
// far a run has come, and whether the user wants it stopped.
#pragma once

#include <cstdint>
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
  // Called after each page a run writes, with the number of pages written so far. A window has
  // nothing to show during a run, so by default it is ignored.
  virtual void progress(std::uint64_t /*pagesWritten*/) {}
  // Asked for between records: true stops the run after the page being written.
  virtual bool stopRequested() { return false; }
};

}  // namespace folimar
