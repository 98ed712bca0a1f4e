// Control tags: <&n> for column titles, <%n> for fields, with padding (*w) and arithmetic
// (+a, -s).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "convert/tables.h"

namespace folimar {

// Replaces every tag that starts with opener. A value that brings in a tag is expanded too,
// up to a nesting depth that stops values which expand to themselves. Failures: an index
// outside 0 to 100, a negative width, an opener without closer, a tag that keeps expanding.
std::u16string exchangetag(std::u16string_view text, std::u16string_view opener,
                           std::u16string_view closer, const Table& table);

// A text expanded for one kind of tag again and again with other values, as a template line is
// for every record: its tags are found and read once, and it is expanded straight into code
// page 932.
class TagPlan {
public:
  TagPlan(std::u16string_view text, std::u16string_view opener, std::u16string_view closer);

  // Appends the bytes of exchangetag(text, opener, closer, table), with the same failures.
  void appendEncoded(const Table& table, std::string& out) const;

  // What a tag's inner text asks for.
  struct Tag {
    std::size_t index = 0;
    bool hasPlus = false, hasMinus = false, hasWidth = false;
    double plus = 0, minus = 0;
    std::size_t width = 0;
  };

private:
  struct Piece {
    std::string before;  // the text in front of the tag, in code page 932
    Tag tag;
  };

  std::u16string text_, opener_, closer_;
  // False when a tag of the text fails or the pieces could not be encoded one by one: then
  // exchangetag does the whole text, failures and all.
  bool planned_ = true;
  std::vector<Piece> pieces_;
  std::string tail_;
};

// Title tags with one table, then field tags with the other.
std::u16string expandLine(std::u16string_view text, const Table& titles, const Table& fields);

}  // namespace folimar
