#include "text/stopbytes.h"

#include <gtest/gtest.h>

#include <string>

namespace folimar {
namespace {

// Every place a stop byte can be, in texts long enough for several blocks and their tails, among
// bytes that are next to the stop bytes in value or have the high bit set.
TEST(StopBytes, FindsTheFirstStopByteWhereverItIs) {
  StopBytes stops(",\r\n");
  for (std::size_t size = 0; size <= 50; ++size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text += "\x81+-\x0b\x0c\x8c\x9f"[i % 7];
    ASSERT_EQ(stops.find(text.data(), size), size) << "none in " << size;
    for (std::size_t at = 0; at < size; ++at) {
      for (char stop : {',', '\r', '\n'}) {
        std::string with = text;
        with[at] = stop;
        if (at + 1 < size) with[size - 1] = ',';  // a later one must not count
        ASSERT_EQ(stops.find(with.data(), size), at) << "size " << size << ", at " << at;
      }
    }
  }
  StopBytes quote("\"");
  std::string text(40, 'a');
  text[33] = '"';
  EXPECT_EQ(quote.find(text.data(), text.size()), 33u);
  EXPECT_EQ(quote.find(text.data(), 33), 33u);
}

}  // namespace
}  // namespace folimar
