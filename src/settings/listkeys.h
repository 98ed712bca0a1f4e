// The list page's entries of the settings file: «lstfilename», «lstoutfilename», «lstsortnum» and
// «lstsortorder». A file without them makes no list page, and a rewrite adds them only once one
// holds a value, so the files of folders that never made a list stay as they were.
#pragma once

#include <string>
#include <string_view>

namespace folimar {

// As the file gives them, values the conversion would refuse included, so that a check can name
// them; empty when no line gives them.
struct ListSettings {
  std::u16string lstfilename;
  std::u16string lstoutfilename;
  // The column the records are sorted by; empty keeps database order.
  std::u16string lstsortnum;
  // "asc" or "desc"; empty is asc.
  std::u16string lstsortorder;
};

inline constexpr std::u16string_view kAscendingName = u"asc";
inline constexpr std::u16string_view kDescendingName = u"desc";

}  // namespace folimar
