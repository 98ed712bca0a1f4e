#include "convert/lastrunpages.h"

#include <functional>
#include <optional>

#include "files/textreader.h"
#include "text/failure.h"
#include "text/stopbytes.h"

namespace folimar {
namespace {

// The line the page generation writes for each record before its page, in ASCII in either
// encoding of the log.
constexpr std::string_view kOutFileLine = "Out file (after exchange) = ";

// A name no page of a run can have had unless its pattern said so itself: absolute, or climbing
// with "..". Only the log says it was a page, and a database value can write any line there.
bool leavesTheFolder(std::u16string_view name) {
  if (name.starts_with(u'/')) return true;
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = name.find(u'/', start);
    if (end == std::u16string_view::npos) end = name.size();
    if (name.substr(start, end - start) == u"..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

LastRunPages::LastRunPages(std::u16string logName, Encoding encoding)
    : logName_(std::move(logName)), encoding_(encoding) {
  readNames([this](const std::u16string& name) { pending_.insert(hashOf(name)); });
}

std::uint64_t LastRunPages::hashOf(std::u16string_view name) { return std::hash<std::u16string_view>{}(name); }

template <class Found>
void LastRunPages::readNames(Found found) const {
  std::optional<FileStamp> stamp = stampOfName(logName_);
  if (!stamp || !stamp->regular) return;
  try {
    TextReader log(logName_, encoding_);
    // Opened after the look: a name swapped for a pipe meanwhile is read no further.
    if (!log.stamp().regular) return;
    // Either line end, whichever encoding the last run wrote its log in.
    const StopBytes lineEnds("\r\n");
    std::string line;
    std::u16string name;
    while (log.peek() >= 0) {
      line.clear();
      log.takeUntil(lineEnds, line);
      if (log.peek() >= 0) log.skip();
      if (!line.starts_with(kOutFileLine)) continue;
      name.clear();
      decodeAppend(encoding_, std::string_view(line).substr(kOutFileLine.size()), name);
      if (!name.empty()) found(name);
    }
  } catch (const Failure&) {
    // A log that cannot be read tells of no page; the run reports the log where it writes it.
  }
}

std::vector<std::u16string> LastRunPages::left(const InputFiles& inputs) const {
  std::vector<std::u16string> names;
  if (pending_.empty()) return names;
  std::unordered_set<std::uint64_t> listed;
  readNames([&](const std::u16string& name) {
    std::uint64_t hash = hashOf(name);
    if (!pending_.contains(hash) || !listed.insert(hash).second || leavesTheFolder(name)) return;
    std::optional<FileStamp> page = stampOfName(name);
    if (page && page->regular && !inputs.holds(*page)) names.push_back(name);
  });
  return names;
}

}  // namespace folimar
