// Text kept piece after piece and read back where each piece lies, as a list keeps its records'
// blocks and sort keys: it never copies more than one chunk to make room, so a long text is never
// held twice, however it grows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace folimar {

// Where a piece of a ChunkedText lies: in which chunk (0 the first), and where in it.
struct TextSpot {
  std::uint32_t chunk, offset;
};

template <typename Char>
class ChunkedText {
public:
  using View = std::basic_string_view<Char>;
  using Spot = TextSpot;

  // The first chunk grows as a string does, as far as this many units, which suits the many short
  // texts of many small lists; a longer text goes on in chunks of this size, each reserved whole
  // and filled without moving. A piece longer than that has a chunk of its own.
  static constexpr std::size_t kMaxChunk = std::size_t{1} << 20;

  // Keeps piece after the others; where it now lies.
  Spot append(View piece) {
    if (more_.empty() && (first_.empty() || first_.size() + piece.size() <= kMaxChunk)) {
      Spot spot{0, static_cast<std::uint32_t>(first_.size())};
      first_ += piece;
      return spot;
    }
    if (more_.empty() || (!more_.back().empty() && more_.back().capacity() - more_.back().size() < piece.size()))
      more_.emplace_back().reserve(std::max(piece.size(), kMaxChunk));
    std::basic_string<Char>& last = more_.back();
    Spot spot{static_cast<std::uint32_t>(more_.size()), static_cast<std::uint32_t>(last.size())};
    last += piece;
    return spot;
  }

  View at(Spot spot, std::size_t size) const { return View(chunk(spot.chunk)).substr(spot.offset, size); }

  // Whether the size units at spot are followed at once by those at next.
  static bool runsOn(Spot spot, std::size_t size, Spot next) {
    return next.chunk == spot.chunk && next.offset == spot.offset + size;
  }

  // Gives every piece kept, in order, chunk by chunk.
  template <typename Take>
  void forEachChunk(Take take) const {
    take(View(first_));
    for (const std::basic_string<Char>& more : more_) take(View(more));
  }

private:
  const std::basic_string<Char>& chunk(std::uint32_t index) const { return index == 0 ? first_ : more_[index - 1]; }

  std::basic_string<Char> first_;
  std::vector<std::basic_string<Char>> more_;
};

}  // namespace folimar
