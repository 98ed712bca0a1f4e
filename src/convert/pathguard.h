// Keeps database values from moving a page or a template out of the folder its name pattern names.
#pragma once

#include <optional>
#include <string_view>

#include "files/filestamp.h"
#include "files/folder.h"

namespace folimar {

// The pattern's text before its first tag, up to and including its last "/", is its folder. The
// expanded name must still begin with that folder, and what follows must not be absolute nor,
// walked part by part ("." and empty parts stay, ".." goes up one), ever rise above it. Only the
// final name counts, so a value cannot hide the pattern's own parts by opening or closing a tag.
// A pattern without tags is never refused on these grounds: it may name any folder itself.
// A name holding a NUL character is always a Failure: the file system would cut it there.
// The message names the part at fault: an empty one (most often an empty database item where the
// pattern puts a folder), a "..", or an absolute name.
void checkExpandedName(std::u16string_view pattern, std::u16string_view name);

// Where the names expanded from pattern are opened: its folder, found as typed, from which no
// "..", link or spelling of what follows may lead out (such a name is a Failure naming the pattern
// and the name; a link written as an absolute name counts as leading out wherever it points);
// the working folder, names opened as typed, for a pattern without tags. Keep it for a run: it
// opens its folder once.
Folder patternFolder(std::u16string_view pattern);

// The file that name, expanded from pattern, reaches now under the rules of opening it:
// checkExpandedName, then resolution inside the pattern's folder. Empty when it reaches none;
// a Failure when the name is refused. For many names, keep a patternFolder and ask its stamp().
std::optional<FileStamp> stampBeneath(std::u16string_view pattern, std::u16string_view name);

// Whether the name has an empty part after the pattern's folder ("a//b", or a name ending in
// "/"), as an empty item where the pattern puts a folder makes. The guard lets it pass when the
// name stays within the folder; the page then lands in another folder than meant.
bool hasEmptyPart(std::u16string_view pattern, std::u16string_view name);

}  // namespace folimar
