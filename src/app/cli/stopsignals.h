// Ctrl-C, kill and a closed terminal stop a conversion from the command line between two pages,
// instead of ending the program in the middle of one.
#pragma once

namespace folimar::cli {

// From now on SIGINT, SIGTERM and SIGHUP are only noted.
void catchStopSignals();
// The first of them that came, or 0.
int stopSignal();

}  // namespace folimar::cli
