#include "app/cli/stopsignals.h"

#include <csignal>
#include <initializer_list>

#include "files/stopwait.h"

namespace folimar::cli {
namespace {

volatile std::sig_atomic_t received = 0;

void note(int signal) {
  if (received == 0) received = signal;
  stopwait::request();
}

}  // namespace

void catchStopSignals() {
  stopwait::prepare();
  struct sigaction action {};
  action.sa_handler = note;
  // Not restarted: an open or a write that waits on a FIFO gives up with EINTR and looks for the
  // stop; a read that waits is woken by stopwait's pipe.
  action.sa_flags = 0;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int stopSignal() { return received; }

}  // namespace folimar::cli
