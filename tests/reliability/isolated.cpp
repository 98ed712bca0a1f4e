/*
 * Forks a child that runs the work and sends the string it returns back through a pipe, while the
 * parent reads that pipe until end of file or the deadline. Reading comes before waiting, so a
 * child with a long report never blocks on a full pipe. The parent then polls for the child's
 * exit, kills it with SIGKILL once the deadline has passed, and turns the way it ended into an
 * IsolatedResult.
 */
#include "reliability/isolated.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace folimar::test {
namespace {

// Retries partial writes and EINTR; any other failure just stops, so the parent gets a shortened
// report rather than an error.
void writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

// For example, a child killed by signal 11 gives "signal 11".
std::string describe(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace

IsolatedResult runIsolated(const std::function<std::string()>& work, std::chrono::seconds deadline) {
  int channel[2];
  if (::pipe(channel) != 0) throw std::runtime_error("pipe failed");
  // Whatever the parent has buffered would otherwise be written twice.
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::close(channel[0]);
    writeAll(channel[1], work());
    ::close(channel[1]);
    std::exit(0);
  }

  ::close(channel[1]);
  IsolatedResult result;
  auto end = std::chrono::steady_clock::now() + deadline;
  bool timedOut = false;
  // The report is read while the child runs, so a long one cannot block it on a full pipe.
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd ready{channel[0], POLLIN, 0};
    int n = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    // A zero from poll means its timeout ran out; the next pass finds no time left and marks the
    // run timed out.
    if (n <= 0) continue;
    char buffer[4096];
    ssize_t got = ::read(channel[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // Zero bytes is end of file: the child closed its end or died.
    if (got <= 0) break;
    result.report.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);

  int status = 0;
  // End of file can come before the exit, so the child is checked every 10 ms until the deadline.
  while (!timedOut) {
    pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (std::chrono::steady_clock::now() >= end) timedOut = true;
    else ::usleep(10000);
  }
  if (timedOut) {
    ::kill(child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // After a timeout status may stay 0, so timedOut alone must rule out a normal exit.
  result.exitedNormally = !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  result.ending = timedOut ? "killed after " + std::to_string(deadline.count()) + " s" : describe(status);
  return result;
}

}  // namespace folimar::test
