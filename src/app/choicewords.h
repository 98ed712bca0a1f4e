// The core's messages in the faces' words: the core says which choice to make, a face adds how it
// is made. The window and the command line give the same words, so that a message reads the same
// wherever the run was started, and tells a user of either face what to type or pick.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "convert/encodingcheck.h"
#include "text/codepage.h"

namespace folimar::app {

inline constexpr std::string_view kChooseUtf8HowTo = "（コマンドラインでは --encoding utf-8）";

namespace detail {

template <typename Text>
Text withHowTo(Text message, const Text& advice, const Text& howTo) {
  for (std::size_t at = message.find(advice); at != Text::npos; at = message.find(advice, at)) {
    at += advice.size();
    if (message.compare(at, howTo.size(), howTo) == 0) continue;
    message.insert(at, howTo);
    at += howTo.size();
  }
  return message;
}

}  // namespace detail

// The message with kChooseUtf8HowTo after each advice to choose UTF-8 that does not have it yet.
inline std::string inFaceWords(std::string message) {
  return detail::withHowTo(std::move(message), std::string(kChooseUtf8), std::string(kChooseUtf8HowTo));
}

// The same for a message in the core's 16-bit text, whose units are kept as they are.
inline std::u16string inFaceWords(std::u16string message) {
  return detail::withHowTo(std::move(message), codepage::fromUtf8(kChooseUtf8), codepage::fromUtf8(kChooseUtf8HowTo));
}

}  // namespace folimar::app
