#include "support/failuremessage.h"

#include <gtest/gtest.h>

#include "text/failure.h"

namespace folimar::test {

std::string failureMessage(const std::function<void()>& run, std::source_location where) {
  try {
    run();
  } catch (const Failure& failure) {
    return failure.what();
  }
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "no Failure was thrown";
  return {};
}

}  // namespace folimar::test
