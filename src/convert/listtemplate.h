// List templates: a template whose lines between a line holding <!--folimar:each--> and a line
// holding <!--folimar:end--> are repeated once per record of the list; the lines before and after
// are written once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace folimar {

inline constexpr std::u16string_view kListEachMarker = u"<!--folimar:each-->";
inline constexpr std::u16string_view kListEndMarker = u"<!--folimar:end-->";

// Some of a template's lines, and the line number of the first in the file, for messages.
struct TemplatePart {
  std::vector<std::u16string> lines;
  std::size_t firstLine = 1;
};

struct ListTemplate {
  TemplatePart head;
  TemplatePart block;
  TemplatePart tail;
};

// Splits the lines of the list template fileName. A marker line is dropped whole, whatever else
// it holds, so the markers may sit inside any line the user finds tidy. Failures name the file
// and the line: no each line, no end line after it, an end line before the each line, a second
// each or end line, and a line holding both.
ListTemplate splitListTemplate(const std::vector<std::u16string>& lines, std::u16string_view fileName);

}  // namespace folimar
