// The message of the Failure that a piece of code throws, for tests that check what it names.
#pragma once

#include <functional>
#include <source_location>
#include <string>

namespace folimar::test {

// Runs run and returns the message of the Failure it throws. When it throws none, the test
// fails at the caller's line and the message is empty; other exceptions pass through.
std::string failureMessage(const std::function<void()>& run,
                           std::source_location where = std::source_location::current());

}  // namespace folimar::test
