// The lines of a list template expanded with one record's values, as a page's lines are: title
// and field tags with their modifiers, HTML escaping, and replacement-text blocks where a line
// holds a marker. The text goes to memory, for a list page that is written only once whole.
#pragma once

#include <string>
#include <vector>

#include "convert/listtemplate.h"
#include "convert/tagtable.h"
#include "convert/templateline.h"
#include "files/filewatch.h"
#include "text/encoding.h"
#include "text/htmlescape.h"

namespace folimar {

class ListLines {
public:
  // titles and replacements must outlive the object and stay as they are: each line's title tags
  // are expanded once, when the line is first asked for.
  ListLines(ListTemplate lines, std::u16string templateName, const ReplacementList& replacements, const Table& titles,
            Encoding encoding, Escape escape);
  ~ListLines();
  ListLines(const ListLines&) = delete;
  ListLines& operator=(const ListLines&) = delete;

  // Append the part's lines with the record's fields, in the encoding, each ending with its line
  // end. A failing tag or replacement-text file is a Failure naming the template and the line.
  void appendHead(const Table& fields, std::string& out) { append(head_, fields, out); }
  void appendBlock(const Table& fields, std::string& out) { append(block_, fields, out); }
  void appendTail(const Table& fields, std::string& out) { append(tail_, fields, out); }

private:
  struct Line {
    std::u16string text;
    TemplateLine expanded;
  };
  struct Part {
    std::vector<Line> lines;
    std::size_t firstLine = 1;
  };
  Part partOf(TemplatePart part) const;
  void append(Part& part, const Table& fields, std::string& out);
  void appendLine(Line& line, const Table& fields, std::string& out);
  void discardWritten();

  std::u16string templateName_;
  const Table& titles_;
  Encoding encoding_;
  FileWatch watch_;
  LineExpander expander_;
  Part head_, block_, tail_;
  // Where replacement-text blocks are written, and their trace, which no list keeps; and a line's
  // bytes before they join the list.
  std::string blockBytes_, traceBytes_, lineBytes_;
  TextWriter blockText_, trace_;
};

}  // namespace folimar
