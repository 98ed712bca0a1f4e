// The core's messages in the faces' words: the core says which choice to make, a face adds how it
// is made. The window and the command line give the same words, so that a message reads the same
// wherever the run was started, and tells a user of either face what to type or pick.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "convert/checkrun.h"
#include "convert/encodingcheck.h"
#include "text/codepage.h"

namespace folimar::app {

inline constexpr std::string_view kChooseUtf8HowTo = "（コマンドラインでは --encoding utf-8）";
inline constexpr std::string_view kChooseHtmlEscapeHowTo = "（--escape html）";

namespace detail {

struct Advice {
  std::string_view core;
  std::string_view howTo;
};

inline constexpr std::array kAdvices = {
    Advice{kChooseUtf8, kChooseUtf8HowTo},
    Advice{kChooseHtmlEscape, kChooseHtmlEscapeHowTo},
};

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

// The message with each advice's how-to after each advice that does not have it yet.
inline std::string inFaceWords(std::string message) {
  for (const detail::Advice& advice : detail::kAdvices)
    message = detail::withHowTo(std::move(message), std::string(advice.core), std::string(advice.howTo));
  return message;
}

// The same for a message in the core's 16-bit text, whose units are kept as they are.
inline std::u16string inFaceWords(std::u16string message) {
  for (const detail::Advice& advice : detail::kAdvices)
    message = detail::withHowTo(std::move(message), codepage::fromUtf8(advice.core), codepage::fromUtf8(advice.howTo));
  return message;
}

}  // namespace folimar::app
