// How many bytes a read or a write of a whole file moves at a time: a system call per line would
// cost more than the line.
#pragma once

#include <cstddef>

namespace folimar {

inline constexpr std::size_t kFileBufferSize = 1 << 16;

}  // namespace folimar
