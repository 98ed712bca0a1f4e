// The list collector alone: records expanded through a list template's block and gathered into
// list pages, timed with their peak memory, with no file read or written.
#pragma once

#include <cstddef>

namespace folimar::bench {

// Collects records into groups lists, sorted by a price column, once per run, each run in this
// process; prints the figures. Returns 0, or 1 when the pages do not hold every record once.
int measureListCollector(std::size_t records, std::size_t groups, int runs);

}  // namespace folimar::bench
