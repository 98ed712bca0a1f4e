// Runs a piece of work in a child process, so a crash or a hang shows as a failed test
// instead of taking the whole test program down or holding it for ever.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace folimar::test {

struct IsolatedResult {
  bool exitedNormally = false;
  // What the child reported through report; empty when it died before reporting.
  std::string report;
  // How the child ended, for the test's message: "exit 0", "signal 11", "killed after 60 s".
  std::string ending;
};

// work runs in the child and returns its report; the child then exits normally, so the
// sanitizers' exit-time checks still run in it. A child still running at the deadline is killed.
IsolatedResult runIsolated(const std::function<std::string()>& work, std::chrono::seconds deadline);

}  // namespace folimar::test
