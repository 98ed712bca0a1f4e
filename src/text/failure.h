// The one failure of the core: a command stops at once and the user is told, in Japanese,
// what failed and where. The core throws it; a conversion hands it back in its outcome, and each
// face tells the user in its own way (an error box, or a line on standard error and an exit status).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace folimar {

// The message is UTF-8 Japanese text that names the file, tag or index concerned.
class Failure : public std::runtime_error {
public:
  explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

// Another conversion holds a lock this one needs. Nothing was changed: the user only has to try
// again once the other run is over.
class Busy : public Failure {
public:
  using Failure::Failure;
};

// Names and values longer than this are cut in a message, "…" marking the cut.
inline constexpr std::size_t kShownLength = 200;

// A name or value from the user or the data as a message may show it: a C0 control character
// (U+0000 to U+001F and DEL) becomes its symbol, ESC «␛», LF «␊», NUL «␀», DEL «␡»; a C1 control,
// a character that turns the direction of text (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066
// to U+2069), U+2028, U+2029 and a surrogate without its pair become their code, «<U+202E>»; a
// byte that was no character in its encoding becomes «<0x9B>». So nothing in it can drive a
// terminal, turn the text around it or break a line. At most kShownLength characters are kept,
// never half a surrogate pair.
std::u16string shownText(std::u16string_view text);

// A whole message as a face shows it, as shownText shows a name but keeping its line feeds and
// its length: the last guard before a box or a terminal, for text that did not come through
// quotedName.
std::u16string shownMessage(std::u16string_view message);

// shownText set in 「」, in UTF-8: every message that quotes a name or a value goes through it.
std::string quotedName(std::u16string_view name);

// Why a system call failed, in Japanese, from the errno it left. Take errno into a variable
// first: building the rest of the message may change it.
std::string systemReason(int error);

// What the user is told of the failure being handled: the cause a Failure names, or that an
// unexpected fault stopped the command. Only for use inside a catch block.
std::u16string failureText();

}  // namespace folimar
