// The problems a check of a run finds, one line each: errors, which would make the conversion
// fail, and warnings, which it would carry out without a word. Memory stays flat however many
// there are: past the first lines of a kind only a count is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace folimar {

class Problems {
public:
  enum class Severity { Error, Warning };

  // Lines of one kind shown before the rest are summed up.
  static constexpr std::size_t kShownPerKind = 20;

  // kind names the sort of problem, such as "tag-index"; text says where and what to change.
  void add(Severity severity, const std::string& kind, const std::string& text);

  // The shown lines in the order they were found, each kind's last shown line followed by
  // 「…ほか N 件」 when more of that kind were found.
  std::vector<std::string> lines() const;

  std::uint64_t errors() const { return errors_; }
  std::uint64_t warnings() const { return warnings_; }

private:
  struct Shown {
    std::string kind;
    std::string line;
  };
  std::vector<Shown> shown_;
  std::map<std::string, std::uint64_t> perKind_;
  std::uint64_t errors_ = 0;
  std::uint64_t warnings_ = 0;
};

}  // namespace folimar
