// Ctrl-C, kill and a closed terminal stop a conversion from the command line between two pages,
// instead of ending the program in the middle of one; a wait for a pipe's or a FIFO's bytes ends
// at once.
#pragma once

namespace folimar::cli {

// From now on SIGINT, SIGTERM and SIGHUP are only noted, and end any wait for bytes.
void catchStopSignals();
// The first of them that came, or 0.
int stopSignal();

}  // namespace folimar::cli
