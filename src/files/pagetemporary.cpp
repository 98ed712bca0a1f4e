#include "files/pagetemporary.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string_view>

#include "files/descriptor.h"

namespace folimar {
namespace {

constexpr std::string_view kPrefix = ".folimar-";
constexpr int kRandomDigits = 6;
constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// When the process started, in clock ticks after boot: with the pid, it names one process, which
// a pid alone does not once the pid is used again. Empty where /proc cannot tell.
std::optional<std::uint64_t> startOf(const std::string& pid) {
  std::ifstream file("/proc/" + pid + "/stat");
  std::string text;
  if (!std::getline(file, text)) return std::nullopt;
  // The command name in parentheses may hold spaces and parentheses itself: fields are counted
  // after the last ")". The start time is field 22, the 20th after it.
  std::size_t at = text.rfind(')');
  if (at == std::string::npos) return std::nullopt;
  std::string_view rest = std::string_view(text).substr(at + 1);
  for (int field = 0; field < 20; ++field) {
    std::size_t space = rest.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(space + 1);
  }
  std::uint64_t start = 0;
  if (std::from_chars(rest.data(), rest.data() + rest.size(), start).ec != std::errc()) return std::nullopt;
  return start;
}

// ".folimar-<pid>-<start>-": the same for every temporary file of this process.
const std::string& ownPrefix() {
  static const std::string prefix = [] {
    std::string pid = std::to_string(::getpid());
    return std::string(kPrefix) + pid + "-" + std::to_string(startOf("self").value_or(0)) + "-";
  }();
  return prefix;
}

std::string temporaryName() {
  static std::atomic<std::uint64_t> next{
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  // splitmix64, so that consecutive names share no visible pattern.
  std::uint64_t value = next.fetch_add(0x9E3779B97F4A7C15ULL) + 0x9E3779B97F4A7C15ULL;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
  value ^= value >> 31;
  std::string name = ownPrefix();
  for (int i = 0; i < kRandomDigits; ++i, value /= 36) name += kDigits[value % 36];
  return name;
}

bool allOf(std::string_view text, std::string_view set) {
  return !text.empty() && text.find_first_not_of(set) == std::string_view::npos;
}

// The pid and the start time a temporary file's name gives; false for any other name.
bool parseName(std::string_view name, std::string& pid, std::uint64_t& start) {
  if (!name.starts_with(kPrefix)) return false;
  name.remove_prefix(kPrefix.size());
  std::size_t first = name.find('-');
  std::size_t second = first == std::string_view::npos ? first : name.find('-', first + 1);
  if (second == std::string_view::npos) return false;
  std::string_view pidText = name.substr(0, first);
  std::string_view startText = name.substr(first + 1, second - first - 1);
  std::string_view random = name.substr(second + 1);
  if (!allOf(pidText, "0123456789") || pidText[0] == '0' || pidText.size() > 10) return false;
  if (!allOf(startText, "0123456789") || startText.size() > 20) return false;
  if (random.size() != kRandomDigits || !allOf(random, std::string_view(kDigits, 36))) return false;
  pid.assign(pidText);
  return std::from_chars(startText.data(), startText.data() + startText.size(), start).ec == std::errc();
}

}  // namespace

Descriptor createPageTemporary(int folder, std::string& name) {
  for (int tries = 1;; ++tries) {
    std::string candidate = temporaryName();
    Descriptor fd(::openat(folder, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.valid()) {
      // Where the file system has no locks, the name's identity alone keeps a live run's file.
      ::flock(fd.get(), LOCK_EX | LOCK_NB);
      name = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST || tries == 100) return fd;
  }
}

bool looksLikePageTemporary(const char* entry) { return std::string_view(entry).starts_with(kPrefix); }

bool removeAbandonedTemporary(int folder, const char* entry) {
  std::string pid;
  std::uint64_t start = 0;
  if (!parseName(entry, pid, start)) return false;
  // Without /proc no process can be told gone; this run's own files are never abandoned.
  if (!startOf("self") || std::string_view(entry).starts_with(ownPrefix())) return false;
  if (std::optional<std::uint64_t> running = startOf(pid); running && *running == start) return false;
  struct stat named {};
  // Looked at before it is opened: opening a device or a pipe may do something to it.
  if (::fstatat(folder, entry, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) return false;
  if (named.st_uid != ::geteuid() || named.st_nlink != 1) return false;
  Descriptor fd(::openat(folder, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return false;
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) return false;
  // A run in another pid namespace names a pid this one cannot see: its lock still tells.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
  return ::unlinkat(folder, entry, 0) == 0;
}

mode_t newPageMode() {
  // Asked for afresh each time, as a new file would take it. For the moment between the two
  // calls the mask is narrower, never wider: a file another thread makes then is only more private.
  mode_t mask = ::umask(077);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace folimar
