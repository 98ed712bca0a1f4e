// The pages the last run wrote, as its log names them, set against the pages this run will write:
// what is left over belongs to records that are gone or were renamed, and stays until the user
// removes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "convert/inputfiles.h"
#include "text/encoding.h"

namespace folimar {

class LastRunPages {
public:
  // Reads the page names of the log's "Out file (after exchange) = " lines, in encoding. A log
  // that is missing, cannot be read, or is no regular file (a pipe, a device) names none.
  LastRunPages(std::u16string logName, Encoding encoding);

  // This run writes name too.
  void written(const std::u16string& name) { pending_.erase(hashOf(name)); }

  // The names this run does not write, in the log's order and each once, whose file is still
  // there and is none of inputs. The log is read again for them: only their hashes were kept, so
  // that a log of a million pages costs a few megabytes. A database value with a line break can
  // put any line in a log, so neither a file the run reads nor an absolute name or one with ".."
  // is ever offered for removal.
  std::vector<std::u16string> left(const InputFiles& inputs) const;

private:
  static std::uint64_t hashOf(std::u16string_view name);
  // Calls found with each page name of the log, in order.
  template <class Found>
  void readNames(Found found) const;

  std::u16string logName_;
  Encoding encoding_;
  std::unordered_set<std::uint64_t> pending_;
};

}  // namespace folimar
