// What a conversion asks of whoever runs it while it runs: news of how far it has come, whether
// the user wants it stopped, and a warning the user must see before it goes on. How it ended is
// its result (startconvert's Outcome), for the caller to tell the user.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace folimar {

// How far a run has come, after a page.
struct Progress {
  std::uint64_t pagesWritten = 0;
  // The database's bytes read so far, and all of them; a database read as it comes, such as a
  // pipe, has no size to give.
  std::uint64_t bytesRead = 0;
  std::optional<std::uint64_t> databaseSize;
};

class Platform {
public:
  virtual ~Platform() = default;
  // A modal box with the warning icon and one OK button; the run goes on once it is closed. Shown
  // for a database that seems to be in the other encoding than the one chosen.
  virtual void showWarning(const std::u16string& title, const std::u16string& text) = 0;
  // Called after each page a run writes. Called for every page of a long run, so it must cost
  // next to nothing; by default it is ignored.
  virtual void progress(const Progress& /*progress*/) {}
  // Asked for between records: true stops the run after the page being written.
  virtual bool stopRequested() { return false; }
};

}  // namespace folimar
