/*
 * Counts every problem by severity and kind but keeps lines only for the first kShownPerKind of
 * each kind; lines() replays the kept ones in order of finding.
 */
#include "convert/problems.h"

namespace folimar {

void Problems::add(Severity severity, const std::string& kind, const std::string& text) {
  if (severity == Severity::Error) ++errors_;
  else ++warnings_;
  std::uint64_t& count = perKind_[kind];
  // The count is raised before the test, so the 21st of a kind is counted but not kept.
  if (++count > kShownPerKind) return;
  shown_.push_back({kind, (severity == Severity::Error ? "エラー: " : "警告: ") + text});
}

std::vector<std::string> Problems::lines() const {
  std::vector<std::string> out;
  std::map<std::string, std::uint64_t> seen;
  for (const Shown& shown : shown_) {
    out.push_back(shown.line);
    std::uint64_t total = perKind_.at(shown.kind);
    // seen reaches kShownPerKind only at a kind's last kept line; with 25 found, "…ほか 5 件" follows
    // the 20th.
    if (++seen[shown.kind] == kShownPerKind && total > kShownPerKind)
      out.push_back("  …ほか " + std::to_string(total - kShownPerKind) + " 件");
  }
  return out;
}

}  // namespace folimar
