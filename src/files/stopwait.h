// A stop asked for while the program waits for bytes (a pipe, a FIFO, a terminal) ends the wait
// at once: the command line's stop signals and the window's 中止 both ask for it here.
#pragma once

#include <cerrno>
#include <exception>

namespace folimar {

// Thrown by a read that a stop ended. Not a Failure: nothing went wrong, and no message names a
// file; whoever runs the conversion reports it as stopped.
class Stopped : public std::exception {
public:
  const char* what() const noexcept override { return "stopped"; }
};

namespace stopwait {

// Asks every wait, now and later, to end. Safe in a signal handler and from any thread.
void request() noexcept;
// Whether a stop was asked for since the last clear().
bool requested() noexcept;
// Forgets an earlier stop, for a new run in the same process (the window's next conversion).
void clear() noexcept;
// Returns once fd has bytes to read or its writer is gone; Stopped when a stop was asked for,
// before the wait or during it. A regular file never waits.
void untilReadable(int fd);
// For a system call that failed with error: Stopped when a stop signal interrupted it (an open
// or a write that waited on a FIFO) and a stop was asked for.
inline void throwIfInterrupted(int error) {
  if (error == EINTR && requested()) throw Stopped();
}
// Makes the pipe that wakes a wait now, so that a signal handler installed after this finds it.
void prepare();

}  // namespace stopwait
}  // namespace folimar
