// The folders that a run's page names make, each with the first record whose page is in it, so
// that a page named as a folder another page goes in, or a page inside another page, is found
// before the run: the conversion would stop at the second of the two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace folimar {

class PageFolders {
public:
  // The record of an earlier page of that name, if any.
  using PageRecord = std::function<std::optional<std::uint64_t>(std::u16string_view name)>;

  // Past bound folders the rest are not kept, as the check keeps no more page names than that.
  explicit PageFolders(std::size_t bound) : bound_(bound) {}

  // The message for a page that an earlier one makes impossible: it is one of their folders, or
  // a part on its way is one of their pages. Empty when there is none. Names are compared as
  // spelled: "a/./b" and "a/b" are not taken for one.
  std::string clash(std::u16string_view name, const PageRecord& pageRecord) const;
  // Keeps the folders on the way to name, for the pages after it.
  void note(std::u16string_view name, std::uint64_t record);

private:
  std::size_t bound_;
  // By a 64-bit hash of the folder's name, as the check keeps page names.
  std::unordered_map<std::uint64_t, std::uint64_t> folders_;
};

}  // namespace folimar
