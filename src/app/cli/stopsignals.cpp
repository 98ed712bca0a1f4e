#include "app/cli/stopsignals.h"

#include <csignal>
#include <initializer_list>

namespace folimar::cli {
namespace {

volatile std::sig_atomic_t received = 0;

void note(int signal) {
  if (received == 0) received = signal;
}

}  // namespace

void catchStopSignals() {
  struct sigaction action {};
  action.sa_handler = note;
  // A read or an open that waits, on a pipe say, goes on waiting; the stop comes after it.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int stopSignal() { return received; }

}  // namespace folimar::cli
