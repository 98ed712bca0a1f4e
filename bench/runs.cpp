/*
 * Runs one timed piece of work inside a child process and checks the files that the work writes.
 * prepareRunFolder builds a run folder whose settings file points at ../input. convertHere,
 * checkHere, convertPipedHere and writeBaselineHere each change into that folder, keep the
 * processor busy for a moment, and time only their core step with Timing, returning wall, user and
 * system time and peak memory. The baseline writes back the reference's pages and log with
 * buffered stdio, in the order the conversion writes them. compareWithReference checks a run's
 * pages and log against the reference, and pageStates with pagesRewritten finds the pages a rerun
 * touched by inode and modification time.
 */
#include "runs.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "convert/checkrun.h"
#include "convert/platform.h"
#include "convert/startconvert.h"
#include "settings/encodingkey.h"
#include "text/codepage.h"
#include "workload.h"

namespace fs = std::filesystem;

namespace folimar::bench {
namespace {

// As large as the conversion's own write buffer, so both make the same number of system calls.
constexpr std::size_t kWriteBuffer = 1 << 16;

// Shows nothing. The progress reports go to the default, which ignores them, so a run pays for
// making them and nothing more.
class HeadlessPlatform : public Platform {
public:
  // Keeps only the latest warning, as UTF-8 "title: text"; convertHere throws it once the timed
  // part is over.
  void showWarning(const std::u16string& title, const std::u16string& text) override {
    problem = codepage::toUtf8(title) + ": " + codepage::toUtf8(text);
  }

  std::string problem;
};

// A quarter of a second of busy work right before the timed part, in both kinds of run: the
// baseline has just loaded its bytes, and the conversion must not start on a processor that the
// rest before the run let fall idle either.
void wakeProcessor() {
  // The volatile counter keeps the compiler from removing the loop, so the 250 ms really are spent
  // working.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
  volatile std::uint64_t spin = 0;
  while (std::chrono::steady_clock::now() < until) spin = spin + 1;
}

// Measures the wall and processor time of the piece of work between start() and finish().
class Timing {
public:
  // Resource usage is read before the clock here, and the clock before the usage in finish, so the
  // wall time covers only the work in between.
  void start() {
    ::getrusage(RUSAGE_SELF, &usage_);
    start_ = std::chrono::steady_clock::now();
  }
  RunResult finish() const {
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    rusage now{};
    ::getrusage(RUSAGE_SELF, &now);
    // User and system time are differences from start(), but the peak is the process's high-water
    // mark, so it also counts memory taken before start(), such as the baseline's loaded pages.
    return {elapsed.count(), seconds(now.ru_utime) - seconds(usage_.ru_utime),
            seconds(now.ru_stime) - seconds(usage_.ru_stime), peakMemoryKiB()};
  }

private:
  static double seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }
  static long peakMemoryKiB();

  rusage usage_{};
  std::chrono::steady_clock::time_point start_;
};

// A line such as "VmHWM:   12345 kB" gives 12345: stol skips the spaces and stops at " kB". The
// result is -1 when no such line is found.
long Timing::peakMemoryKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

std::string readWhole(const fs::path& name) {
  std::ifstream file(name, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + name.string());
  std::string bytes;
  file.seekg(0, std::ios::end);
  // The size comes from tellg at the end; with binary mode the string holds the file's exact
  // bytes.
  bytes.resize(static_cast<std::size_t>(file.tellg()));
  file.seekg(0);
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// Only the file names are kept, sorted, so two folders' pages can be compared as equal lists.
std::vector<fs::path> pageNames(const fs::path& folder) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder / kPages)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Writes text a line (with its line end) per call, as the conversion writes a statement at a time.
void writeLines(std::FILE* file, std::string_view text, std::string_view lineEnd) {
  // With "a\r\nb" and CR LF this writes "a\r\n" and then "b"; a last piece without a line end is
  // written whole.
  while (!text.empty()) {
    std::size_t end = text.find(lineEnd);
    std::size_t length = end == std::string_view::npos ? text.size() : end + lineEnd.size();
    if (std::fwrite(text.data(), 1, length, file) != length) throw std::runtime_error("write failed");
    text.remove_prefix(length);
  }
}

std::FILE* openForWriting(const fs::path& name) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot create " + name.string());
  // setvbuf has to come before the first write; it gives full buffering in blocks of kWriteBuffer
  // bytes.
  std::setvbuf(file, nullptr, _IOFBF, kWriteBuffer);
  return file;
}

void closeWritten(std::FILE* file, const fs::path& name) {
  // fclose flushes the buffer, so a write that failed while buffered is reported here.
  if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + name.string());
}

bool isTimeLine(std::string_view line) {
  // Both labels are 13 characters long, which is the prefix length that compareLogs checks.
  return line.starts_with("Start time = ") || line.starts_with("End   time = ");
}

// The log line by line; the time lines need only their label and length to agree.
std::string compareLogs(const fs::path& got, const fs::path& expected) {
  std::ifstream a(got, std::ios::binary);
  std::ifstream b(expected, std::ios::binary);
  if (!a) return "no log " + got.string();
  std::string lineA, lineB;
  for (std::size_t number = 1;; ++number) {
    bool moreA = static_cast<bool>(std::getline(a, lineA));
    bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB) return {};
    if (moreA != moreB) return "the log's length differs at line " + std::to_string(number);
    // Two time lines agree when their 13-character label and their length match, so the times
    // themselves may differ.
    bool same = lineA == lineB ||
                (isTimeLine(lineA) && lineA.size() == lineB.size() && lineA.compare(0, 13, lineB, 0, 13) == 0);
    if (!same) return "the log differs at line " + std::to_string(number);
  }
}

}  // namespace

// The single settings line uses a path relative to the run folder, so the folder must sit beside
// input. Any earlier contents of the folder are removed first.
void prepareRunFolder(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder / kPages);
  std::ofstream ini(folder / "folimar.ini", std::ios::binary);
  ini << "exfilename(1) = ../input/" << kMenu << "\r\n";
  // The check comes after the write, so both a failed open and a failed write throw.
  if (!ini) throw std::runtime_error("cannot write the settings file in " + folder.string());
}

namespace {

Entries runEntries(Encoding encoding) {
  // Every path is relative, and it resolves correctly only because the callers change into the run
  // folder first.
  auto input = [](const char* name) { return codepage::fromUtf8(std::string("../input/") + name); };
  return {input(kDatabase),         codepage::fromUtf8(std::to_string(kFieldCount)),
          input(kTemplate),         codepage::fromUtf8(std::string(kPages) + "/p<%0*6>.html"),
          codepage::fromUtf8(kLog), std::u16string(encodingName(encoding))};
}

}  // namespace

RunResult checkHere(const fs::path& folder, Encoding encoding) {
  // Changes the working directory of the whole process, which is acceptable because a child does
  // one run and then exits.
  fs::current_path(folder);
  Entries entries = runEntries(encoding);
  wakeProcessor();
  Timing timing;
  timing.start();
  CheckReport report = checkrun({entries, loadStoredSettings(MissingSettings::Assume)});
  RunResult result = timing.finish();
  // Errors fail the run only after the timing, and only the first problem line goes into the
  // message.
  if (report.problems.errors() > 0)
    throw std::runtime_error("the check found errors: " + report.problems.lines().front());
  return result;
}

RunResult convertHere(const fs::path& folder, Encoding encoding, bool withList) {
  fs::current_path(folder);
  Entries entries = runEntries(encoding);
  if (withList) {
    // The list template is written with the encoding's own line end and before the timing, so
    // writing it is not measured.
    std::string end(lineEndOf(encoding));
    std::ofstream list("list-template.html", std::ios::binary);
    list << "<ul>" << end << "<!--folimar:each-->" << end << "<li><a href=\"" << kPages
         << "/p<%0*6>.html\"><%1></a></li>" << end << "<!--folimar:end-->" << end << "</ul>" << end;
    if (!list) throw std::runtime_error("cannot write the list template in " + folder.string());
    entries.list.lstfilename = u"list-template.html";
    entries.list.lstoutfilename = u"list.html";
  }
  HeadlessPlatform platform;

  wakeProcessor();
  Timing timing;
  timing.start();
  Outcome outcome = startconvert({entries, loadStoredSettings(MissingSettings::Create), SaveEntries::Yes}, platform);
  RunResult result = timing.finish();

  // A warning fails the run even when the outcome is Done.
  if (!platform.problem.empty()) throw std::runtime_error(platform.problem);
  if (outcome.kind != Outcome::Kind::Done)
    throw std::runtime_error("the conversion did not end as done: " + codepage::toUtf8(outcome.message));
  return result;
}

RunResult convertPipedHere(const fs::path& folder, const fs::path& source, Encoding encoding) {
  // The writer opens the FIFO once the run opens it for reading, and sends the whole database.
  std::thread writer([fifo = folder / ".." / "input" / kDatabase, source] {
    std::ifstream in(source, std::ios::binary);
    std::ofstream out(fifo, std::ios::binary);
    out << in.rdbuf();
  });
  RunResult result;
  try {
    result = convertHere(folder, encoding);
  } catch (...) {
    // Destroying a joinable thread would call std::terminate, and a join could wait forever on a
    // writer that is still blocked on the FIFO.
    writer.detach();  // the process ends with the failure
    throw;
  }
  writer.join();
  return result;
}

// The new input folder links to every input file except the database, whose place a FIFO takes,
// and the run folder sits beside it so that ../input resolves there. The link targets are
// absolute, so they resolve from anywhere.
fs::path preparePipedFolder(const fs::path& folder, const fs::path& input) {
  fs::remove_all(folder);
  fs::create_directories(folder / "input");
  for (const auto& entry : fs::directory_iterator(input)) {
    fs::path name = entry.path().filename();
    if (name == kDatabase) continue;
    fs::create_symlink(fs::absolute(entry.path()), folder / "input" / name);
  }
  if (::mkfifo((folder / "input" / kDatabase).c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  prepareRunFolder(folder / "run");
  return folder / "run";
}

// Everything is read before the timing starts, so only the writes are measured.
RunResult writeBaselineHere(const fs::path& folder, const fs::path& reference, Encoding encoding) {
  std::string_view lineEnd = lineEndOf(encoding);
  std::vector<fs::path> names = pageNames(reference);
  std::vector<std::string> pages;
  pages.reserve(names.size());
  for (const fs::path& name : names) pages.push_back(readWhole(reference / kPages / name));
  std::string log = readWhole(reference / kLog);

  // The log in pieces, one per database record, so each record's lines go out before its page,
  // as the conversion writes them.
  std::vector<std::string_view> pieces;
  constexpr std::string_view kRecordStart = "========== DB Line:";
  // The first piece runs up to the second marker, so it holds whatever precedes the first record
  // together with the first record. With markers at bytes 100, 300 and 500 of a 700-byte log the
  // pieces are [0,300), [300,500) and [500,700). A log with one marker or none stays a single
  // piece.
  std::size_t from = log.find(kRecordStart, log.find(kRecordStart) + 1);
  pieces.emplace_back(log.data(), std::min(from, log.size()));
  while (from != std::string::npos) {
    std::size_t next = log.find(kRecordStart, from + 1);
    pieces.emplace_back(log.data() + from, (next == std::string::npos ? log.size() : next) - from);
    from = next;
  }

  fs::current_path(folder);
  wakeProcessor();
  Timing timing;
  timing.start();
  std::FILE* logFile = openForWriting(kLog);
  writeLines(logFile, pieces[0], lineEnd);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Before page i the loop writes piece i + 1; it writes no piece once the pieces run out.
    if (i + 1 < pieces.size()) writeLines(logFile, pieces[i + 1], lineEnd);
    fs::path name = fs::path(kPages) / names[i];
    std::FILE* page = openForWriting(name);
    writeLines(page, pages[i], lineEnd);
    closeWritten(page, name);
  }
  // Any pieces left over after the last page are written out here.
  for (std::size_t i = pages.size() + 1; i < pieces.size(); ++i) writeLines(logFile, pieces[i], lineEnd);
  closeWritten(logFile, kLog);
  // Timing ends after the log is closed, so the final flush is included.
  return timing.finish();
}

// Reports only the first difference, checking the page names first, then each page's bytes, then
// the log; an empty result means the files are the same.
std::string compareWithReference(const fs::path& folder, const fs::path& reference) {
  std::vector<fs::path> expected = pageNames(reference);
  std::vector<fs::path> got = pageNames(folder);
  if (got != expected)
    return "wrote " + std::to_string(got.size()) + " pages, the reference " + std::to_string(expected.size());
  for (const fs::path& name : expected)
    if (readWhole(folder / kPages / name) != readWhole(reference / kPages / name))
      return "page " + name.string() + " differs";
  return compareLogs(folder / kLog, reference / kLog);
}

PageStates pageStates(const fs::path& folder) {
  PageStates states;
  for (const fs::path& name : pageNames(folder)) {
    struct stat info {};
    // lstat reads the entry itself, not the file behind a symbolic link.
    if (::lstat((folder / kPages / name).c_str(), &info) != 0) throw std::runtime_error("cannot stat " + name.string());
    // The modification time in nanoseconds: 5 s and 250 ns give 5000000250.
    states[name.string()] = {static_cast<std::uint64_t>(info.st_ino),
                             static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
  }
  return states;
}

// Counts pages in after that are new or whose inode or modification time changed; pages that
// appear only in before are not counted.
std::size_t pagesRewritten(const PageStates& before, const PageStates& after) {
  std::size_t count = 0;
  for (const auto& [name, state] : after) {
    auto old = before.find(name);
    if (old == before.end() || old->second.inode != state.inode || old->second.modifiedNs != state.modifiedNs) ++count;
  }
  return count;
}

}  // namespace folimar::bench
