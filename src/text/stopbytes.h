// A few bytes that end a run of bytes, such as the comma and line ends that end a database item.
// Looked for sixteen bytes at a time where the processor can, since the database is read twice.
#pragma once

#include <cstddef>
#include <string_view>

namespace folimar {

class StopBytes {
public:
  // One to three bytes.
  explicit StopBytes(std::string_view bytes);

  // Where the first stop byte is in data, or size when none is.
  std::size_t find(const char* data, std::size_t size) const;

private:
  char first_, second_, third_;
};

}  // namespace folimar
