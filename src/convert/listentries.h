// The list page's entries of a run: its template, its output pattern, the sort column and the
// order, as the settings file stores them or a run replaces them, and the checks of their values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "convert/listorder.h"
#include "settings/listkeys.h"
#include "text/encoding.h"

namespace folimar {

// Values that stand in for the stored ones in one run; an entry without one keeps what the
// settings file gives, and an empty value empties the entry.
struct ListEntries {
  std::optional<std::u16string> lstfilename;
  std::optional<std::u16string> lstoutfilename;
  std::optional<std::u16string> lstsortnum;
  std::optional<std::u16string> lstsortorder;
};

// The stored entries with those the run replaces.
ListSettings listSettingsOf(const ListEntries& entries, const ListSettings& stored);

// The sort column: what sortColumnNamed gives for an empty value, which keeps database order.
inline constexpr int kNoSortColumn = -1;

// The column a value names, 0 (the record number) to kMaxIndex, as a whole number that valnum
// reads wholly ("3", " 3 "); kNoSortColumn for an empty value; none for any other value ("1.5",
// "101", "x").
std::optional<int> sortColumnNamed(std::u16string_view value);

// The order a value names, asc or desc in either case, an empty value asc; none for any other.
std::optional<ListOrder> listOrderNamed(std::u16string_view value);

// The message of the first check the list's entries fail, or empty when they pass: a template
// without an output pattern or the other way round, a sort column or order that names none, a
// name the settings file in this encoding could not hold. With neither name there is no list, and
// the sort entries do not matter.
std::u16string listRefusal(const ListSettings& list, Encoding encoding);

// The message when a list is made and its sort column, which listRefusal passed, lies beyond the
// record's fieldCount items; empty otherwise.
std::u16string sortColumnRefusal(const ListSettings& list, double fieldCount);

}  // namespace folimar
