// The one failure of the core: a command stops at once and the user is told, in Japanese,
// what failed and where. The core throws it; a conversion hands it back in its outcome, and each
// face tells the user in its own way (an error box, or a line on standard error and an exit status).
#pragma once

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

// Why a system call failed, in Japanese, from the errno it left. Take errno into a variable
// first: building the rest of the message may change it.
std::string systemReason(int error);

// What the user is told of the failure being handled: the cause a Failure names, or that an
// unexpected fault stopped the command. Only for use inside a catch block.
std::u16string failureText();

}  // namespace folimar
