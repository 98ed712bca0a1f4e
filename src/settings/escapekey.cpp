/*
 * Turns the escape entry's value into an Escape, ignoring case; an empty value means none.
 */
#include "settings/escapekey.h"

#include "text/textops.h"

namespace folimar {

std::optional<Escape> escapeNamed(std::u16string_view value) {
  if (value.empty() || sameIgnoringCase(value, kEscapeNoneName)) return Escape::None;
  if (sameIgnoringCase(value, kEscapeHtmlName)) return Escape::Html;
  return std::nullopt;
}

// An unrecognized value gives nullopt, which compares unequal to None, so it is appended too.
bool appendsEscapeEntry(std::u16string_view stored) { return !stored.empty() && escapeNamed(stored) != Escape::None; }

}  // namespace folimar
