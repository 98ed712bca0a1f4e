// Keeps database values from moving a page or a template out of the folder its name pattern names.
#pragma once

#include <string_view>

namespace folimar {

// The pattern's text before its first tag, up to and including its last "/", is its folder. The
// expanded name must still begin with that folder, and what follows must not be absolute nor,
// walked part by part ("." and empty parts stay, ".." goes up one), ever rise above it. Only the
// final name counts, so a value cannot hide the pattern's own parts by opening or closing a tag.
// A pattern without tags is never refused on these grounds: it may name any folder itself.
// A name holding a NUL character is always a Failure: the file system would cut it there.
void checkExpandedName(std::u16string_view pattern, std::u16string_view name);

}  // namespace folimar
