// The message of the Failure that a piece of code throws, or that a conversion ended in, for tests
// that check what it names.
#pragma once

#include <functional>
#include <source_location>
#include <string>

#include "convert/outcome.h"

namespace folimar::test {

// Runs run and returns the message of the Failure it throws. When it throws none, the test
// fails at the caller's line and the message is empty; other exceptions pass through.
std::string failureMessage(const std::function<void()>& run,
                           std::source_location where = std::source_location::current());

// The message of the Failure a conversion ended in, as it was thrown. When the conversion ended
// otherwise, or in a fault that was no Failure, the test fails at the caller's line and the
// message is empty.
std::string failureMessage(const Outcome& outcome, std::source_location where = std::source_location::current());

}  // namespace folimar::test
