// Text on its way to standard output or standard error: whatever it holds, every control and
// direction character in it is shown as its symbol or code (shownMessage), so that no name from
// the data reaches the terminal as a control.
#pragma once

#include <string>
#include <string_view>

#include "text/codepage.h"
#include "text/shown.h"

namespace folimar::cli {

inline std::string terminalText(std::u16string_view message) { return codepage::toUtf8(shownMessage(message)); }

// For a message already in UTF-8; bytes that are no UTF-8 are shown by their code.
inline std::string terminalText(std::string_view message) { return terminalText(codepage::fromUtf8(message)); }

}  // namespace folimar::cli
