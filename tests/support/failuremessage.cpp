/*
 * Turns a thrown Failure, or a conversion Outcome that ended in one, into the Failure's own
 * message so tests can check what it names; any other result records a gtest failure at the
 * caller's line and yields an empty string.
 */
#include "support/failuremessage.h"

#include <gtest/gtest.h>

#include <string_view>

#include "text/codepage.h"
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

std::string failureMessage(const Outcome& outcome, std::source_location where) {
  // What failureText puts before a Failure's own message.
  constexpr std::string_view kStopped = "処理を中止しました。\n";
  std::string message = codepage::toUtf8(outcome.message);
  // Only a Failed outcome with this prefix counts; cutting the prefix gives the same text that the
  // run overload returns for that Failure.
  if (outcome.kind == Outcome::Kind::Failed && message.starts_with(kStopped)) return message.substr(kStopped.size());
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
      << "the conversion did not end in a Failure: kind " << static_cast<int>(outcome.kind) << ", message " << message;
  return {};
}

}  // namespace folimar::test
