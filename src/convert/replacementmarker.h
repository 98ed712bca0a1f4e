// The marker of a replacement-text file: its first line, which a template line names to take the
// file's block in its place.
#pragma once

#include <string>

#include "text/encoding.h"

namespace folimar {

// The marker of a replacement-text file, its first line. Failures: a file that cannot be read, an
// empty file or first line, a first line holding a LF.
std::u16string readMarker(const std::u16string& fileName, Encoding encoding = Encoding::Cp932);

}  // namespace folimar
