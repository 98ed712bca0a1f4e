// Control tags: <&n> for column titles, <%n> for fields, with padding (*w) and arithmetic
// (+a, -s).
#pragma once

#include <string>
#include <string_view>

#include "convert/tagtable.h"
#include "text/htmlescape.h"

namespace folimar {

// Replaces every tag that starts with opener, and searches again from where each tag began, so
// a tag that a value brings in is expanded too. This is the reference expansion: TagPlan must
// give the bytes of exchangetag and fail where it fails. The text's own tags put in their values
// whatever their length; what the tags inside values bring in is bounded, and so are the zeros of
// padding. Failures: an index outside 0 to kMaxIndex, a negative or too large width, an opener
// without closer, values whose tags keep expanding or grow beyond the bound.
// With Escape::Html a value is written escaped after its padding and cutting and is not searched
// again, so it brings in no tag; a tag with "!" and arithmetic keep the behaviour above.
std::u16string exchangetag(std::u16string_view text, std::u16string_view opener, std::u16string_view closer,
                           const Table& table, Escape escape = Escape::None);

// Title tags with one table, then field tags with the other.
std::u16string expandLine(std::u16string_view text, const Table& titles, const Table& fields,
                          Escape escape = Escape::None);

}  // namespace folimar
