// The built program run as a child process in the working folder, as a user or a script would
// start it, without a display: DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are taken out of its
// environment unless the test puts one back.
#pragma once

#include <sys/types.h>

#include <cstdio>

#include <string>
#include <vector>

namespace folimar::test {

struct ChildResult {
  // The exit status, or 128 + the signal that ended the child.
  int status = -1;
  std::string out;
  std::string err;
};

class ChildProcess {
public:
  // environment: "NAME=value" entries added to what the child inherits. Standard input is
  // /dev/null, or the descriptor input; standard output and error are kept for the result.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {}, int input = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  void terminate();
  ChildResult wait();

private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::FILE* out_;
  std::FILE* err_;
};

// Starts the program and waits for its end.
ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {});

}  // namespace folimar::test
