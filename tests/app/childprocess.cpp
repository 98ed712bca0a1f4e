/*
 * Starts a program with posix_spawn and collects what it writes, so a test can check its exit
 * status and output. The child inherits this process's environment without the display variables,
 * followed by the test's own entries. Its standard input is /dev/null or a descriptor the caller
 * passes, and its standard output and error each go to an unnamed temporary file. running polls
 * the child without blocking, wait blocks until it ends, and both then set pid_ to -1 and keep the
 * status in status_. wait then reads both files from their start, so it can be called again. The
 * destructor stops and reaps a child that is still known, then closes both files.
 */
#include "childprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace folimar::test {
namespace {

// Each prefix ends in "=", so only those exact names match; a name such as DISPLAY_X is kept.
bool isDisplayVariable(std::string_view entry) {
  for (std::string_view name : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="})
    if (entry.starts_with(name)) return true;
  return false;
}

std::string readAll(std::FILE* file) {
  // The child's dup2 shares this file's offset, which the child's writes leave at the end, so
  // reading has to start from the beginning again.
  std::rewind(file);
  std::string bytes;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  return bytes;
}

int statusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  // A child killed by SIGTERM (15) reports 143.
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  // Any other state, such as a stopped child, reports -1.
  return -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, int input)
    : out_(std::tmpfile()), err_(std::tmpfile()) {
  if (!out_ || !err_) throw std::runtime_error("tmpfile failed");
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry)
    if (!isDisplayVariable(*entry)) env.emplace_back(*entry);
  // The test's entries come after the inherited ones, so a test can put a removed display variable
  // back.
  env.insert(env.end(), environment.begin(), environment.end());

  std::vector<std::string> args{program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv and envp point into the strings of args and env, which stay alive until posix_spawn has
  // returned.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  else posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fileno(out_), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fileno(err_), STDERR_FILENO);
  // posix_spawn does not search PATH, so program must be a path. It returns an error number rather
  // than setting errno.
  int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + program);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    terminate();
    wait();
  }
  std::fclose(out_);
  std::fclose(err_);
}

bool ChildProcess::running() {
  if (pid_ <= 0) return false;
  int waitStatus = 0;
  if (::waitpid(pid_, &waitStatus, WNOHANG) == 0) return true;
  status_ = statusOf(waitStatus);
  pid_ = -1;
  return false;
}

void ChildProcess::terminate() {
  if (pid_ > 0) ::kill(pid_, SIGTERM);
}

ChildResult ChildProcess::wait() {
  if (pid_ > 0) {
    int waitStatus = 0;
    // If waitpid fails, status_ keeps its earlier value, and pid_ is cleared anyway.
    if (::waitpid(pid_, &waitStatus, 0) == pid_) status_ = statusOf(waitStatus);
    pid_ = -1;
  }
  return {status_, readAll(out_), readAll(err_)};
}

ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment) {
  // wait reaps the temporary's child, so its destructor finds pid_ at -1 and only closes the
  // files.
  return ChildProcess(program, arguments, environment).wait();
}

}  // namespace folimar::test
