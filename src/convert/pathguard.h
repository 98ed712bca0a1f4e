// Keeps database values from moving a page or a template out of the folder its name pattern names.
#pragma once

#include <string_view>

namespace folimar {

// The pattern's text before its first tag, up to and including its last "/", is its folder.
// The expanded name must still begin with that folder, and what follows must be neither
// absolute nor hold more ".." components than the pattern's own text has there. A pattern
// without tags is never refused on these grounds; the pattern itself may name any folder.
// A name holding a NUL character is always a Failure: the file system would cut it there.
void checkExpandedName(std::u16string_view pattern, std::u16string_view name);

}  // namespace folimar
