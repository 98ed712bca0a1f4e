// A name pattern (the page or template name with tags) as it is expanded for every record. Its
// field tags are read once, so that a record's name costs only its values, and the pass over the
// database can leave alone the items no name is made from.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/tagscanner.h"
#include "convert/tagtable.h"

namespace folimar {

class NamePattern {
public:
  explicit NamePattern(std::u16string_view pattern);

  // True when the name is the same for every record: the pattern has no tag.
  bool constant() const { return constant_; }

  // Marks the fields the name is made from while no value holds a "<" (only a value with one can
  // bring in a tag). False when any field may be: a title tag, or a tag that fails.
  bool markFields(std::array<bool, kMaxIndex + 1>& used) const;

  // expandLine(pattern, fields, fields), with its failures. Every field markFields marked must
  // hold its value; the others too when one of those holds a "<".
  std::u16string expand(const Table& fields) const;

  // Whether name, expanded from this pattern, is no more than the pattern's text around its tags:
  // every tag came out empty, as a record without a category does under "<%2>.html". Never for a
  // pattern without tags (its name is its own text for every record) nor for one that cannot be
  // read (its expansion fails). A "<%2*3>" is never empty; "<%2>" is when it brings in only tags
  // that are.
  bool tagsCameOutEmpty(std::u16string_view name) const;

private:
  struct Piece {
    std::u16string before;
    TagRequest tag;
  };

  std::u16string pattern_;
  bool constant_ = false;
  // Field tags only, each of them read: the pieces give the name when no value brings in a tag.
  bool planned_ = false;
  std::vector<Piece> pieces_;
  std::u16string tail_;
  // The pattern with its title tags and then its field tags taken out, as they are expanded.
  std::optional<std::u16string> withoutTags_;
};

}  // namespace folimar
