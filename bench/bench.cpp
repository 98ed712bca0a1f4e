// The conversion benchmark. For each record count it writes the seeded workload, runs the
// conversion once for the reference files, then alternates timed runs of the conversion and of
// the baseline, each in a fresh process after a rest, then a check and a conversion of the
// database piped in through a FIFO, checks every run's files against the reference, and prints
// the medians, their ratio and the peak memory.
//
//   folimar_bench [--records 10000,100000] [--runs 5] [--rest 3] [--dir bench-work] [--seed 1]
//                 [--encoding cp932|utf-8]   (the workload's, and so the conversion's)
//                 [--keep 1]   (leaves the workload and the reference files in the folder)
//                 [--reruns 1] (instead: a first run, a rerun over its pages with nothing changed
//                               and one with 1 % of the records changed, round after round)
//                 [--list 1]   (also a conversion that makes a list page, one line a record,
//                               timed beside the conversion without one)
//                 [--lists 1000] (instead: the list collector alone, the records in that many
//                                 groups, in memory, no files)

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "listcollect.h"
#include "runs.h"
#include "settings/encodingkey.h"
#include "text/codepage.h"
#include "workload.h"

namespace fs = std::filesystem;
using namespace folimar::bench;
using folimar::Encoding;

namespace {

// Defaults apply for each flag that is left out; parseOptions overwrites a field for every flag
// given.
struct Options {
  // Measured one after another in the given order; the memory growth in main compares the last
  // count with the first.
  std::vector<std::size_t> records{10000, 100000};
  int runs = 5;
  // Seconds of sleep after a sync before every timed run; fractions are allowed.
  double rest = 3;
  fs::path folder = "bench-work";
  std::uint64_t seed = 1;
  Encoding encoding = Encoding::Cp932;
  bool keep = false;
  bool reruns = false;
  bool withList = false;
  // When above zero, main runs only the list collector for each record count, ahead of the rerun
  // and file measurements.
  std::size_t listGroups = 0;
};

// The UTF-8 argument is converted and looked up by name. An unknown name throws invalid_argument,
// which main turns into exit status 2 and childMain into 1.
Encoding encodingOption(const std::string& value) {
  std::optional<Encoding> encoding = folimar::encodingNamed(folimar::codepage::fromUtf8(value));
  if (!encoding) throw std::invalid_argument("--encoding takes cp932 or utf-8");
  return *encoding;
}

// "10000,100000" gives {10000, 100000}. A piece that is not a number, an empty piece between
// commas included, makes stoul throw, and empty text throws here.
std::vector<std::size_t> parseList(const std::string& text) {
  std::vector<std::size_t> values;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) values.push_back(std::stoul(item));
  if (values.empty()) throw std::invalid_argument("--records needs at least one count");
  return values;
}

// Every option is a name followed by its value, so arguments are consumed in pairs. A flag that
// repeats overrides its earlier value, and the on/off flags count as on for any value but "0".
Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    // A name as the last argument has no value to take.
    if (i + 1 >= argc) throw std::invalid_argument(name + " needs a value");
    std::string value = argv[++i];
    if (name == "--records") options.records = parseList(value);
    else if (name == "--runs") options.runs = std::stoi(value);
    else if (name == "--rest") options.rest = std::stod(value);
    else if (name == "--dir") options.folder = value;
    else if (name == "--seed") options.seed = std::stoull(value);
    else if (name == "--encoding") options.encoding = encodingOption(value);
    else if (name == "--keep") options.keep = value != "0";
    else if (name == "--reruns") options.reruns = value != "0";
    else if (name == "--list") options.withList = value != "0";
    else if (name == "--lists") options.listGroups = std::stoul(value);
    else throw std::invalid_argument("unknown option " + name);
  }
  // Every kind of run then has at least one result for its median.
  if (options.runs < 1) throw std::invalid_argument("--runs must be at least 1");
  return options;
}

// The child's side: one run, its figures on standard output.
int childMain(int argc, char** argv) {
  try {
    std::string kind = argv[2];
    RunResult result;
    // "listed" is the same conversion with a list page added.
    if (kind == "convert" && argc == 5) result = convertHere(argv[3], encodingOption(argv[4]));
    else if (kind == "listed" && argc == 5) result = convertHere(argv[3], encodingOption(argv[4]), true);
    else if (kind == "check" && argc == 5) result = checkHere(argv[3], encodingOption(argv[4]));
    else if (kind == "piped" && argc == 6) result = convertPipedHere(argv[3], argv[4], encodingOption(argv[5]));
    else if (kind == "baseline" && argc == 6) result = writeBaselineHere(argv[3], argv[4], encodingOption(argv[5]));
    else throw std::invalid_argument("bad child arguments");
    // runChild reads back the four figures in this order from one line; nine decimals keep the
    // sub-microsecond part of the times.
    std::printf("%.9f %.9f %.9f %ld\n", result.seconds, result.user, result.system, result.peakKiB);
    return 0;
  } catch (const std::exception& failure) {
    // Only standard output is redirected by runChild, so this message reaches the parent's own
    // error stream, and the status 1 makes runChild throw.
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
  }
}

// Runs this program again as a child, so that each run starts with fresh memory.
RunResult runChild(const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> argv;
  // /proc/self/exe is specific to Linux; it names this very program.
  std::string self = fs::read_symlink("/proc/self/exe");
  argv.push_back(self.data());
  // execv takes non-const char*, so the pointers go into these copies and into self, all of which
  // must stay alive until the fork.
  std::vector<std::string> copies = arguments;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  // The child sends standard output to the pipe and closes both original ends. If execv fails,
  // exit code 127 makes the parent throw.
  if (child == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    ::execv(self.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  std::string output;
  char buffer[256];
  // The loop stops on end of file (0) or on an error (-1).
  for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, got);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child that was killed by a signal or that exited with a nonzero status fails the whole
  // benchmark.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(arguments[1] + " run failed in " + arguments[2]);
  RunResult result;
  std::istringstream(output) >> result.seconds >> result.user >> result.system >> result.peakKiB;
  return result;
}

// Takes a copy so that sorting leaves the caller's order untouched. {3,1,2} gives 2, and {4,1,3,2}
// gives (2+3)/2 = 2.5.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Lets the deletes and writes of the previous run reach the disk, then waits, so that a run
// does not pay for the one before it.
void settle(double seconds) {
  ::sync();
  // duration<double> allows a rest such as 0.5 s.
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The first three fields of /proc/loadavg are the 1-, 5- and 15-minute load averages.
std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

std::string processorName() {
  std::ifstream file("/proc/cpuinfo");
  std::string line;
  while (std::getline(file, line))
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "unknown processor";
}

// Medians of the runs of one kind.
struct Medians {
  double seconds, user, system;
  long peakKiB;  // the largest, not the median
};

// One record count's figures for the tables in main; databaseBytes is the size of the generated
// database file.
struct Row {
  std::size_t records;
  Medians conversion, baseline, check, piped;
  std::uintmax_t databaseBytes;
};

// of takes a pointer to a double member, so one lambda serves all three times. The peak starts at
// 0, so a run that reports -1 never lowers it.
Medians medians(const std::vector<RunResult>& runs) {
  auto of = [&](double RunResult::*field) {
    std::vector<double> values;
    for (const RunResult& run : runs) values.push_back(run.*field);
    return median(values);
  };
  long peak = 0;
  for (const RunResult& run : runs) peak = std::max(peak, run.peakKiB);
  return {of(&RunResult::seconds), of(&RunResult::user), of(&RunResult::system), peak};
}

// 51200 KiB gives "50.0 MB".
std::string megabytes(long kib) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", kib / 1024.0);
  return text;
}

// Builds a fresh root for this count, writes the workload, and makes the untimed reference run.
// Each round then times the conversion and the baseline, optionally the listed run, then the check
// and the piped run. Any difference from the reference clears allSame, and nothing sets it back to
// true.
Row measure(std::size_t records, const Options& options, bool& allSame) {
  fs::path root = fs::absolute(options.folder) / std::to_string(records);
  fs::remove_all(root);
  fs::create_directories(root / "input");
  writeWorkload(root / "input", records, options.seed, options.encoding);
  // The database size is taken now, for the table that compares piped with by name.
  std::uintmax_t databaseBytes = fs::file_size(root / "input" / kDatabase);
  // The encoding's name as UTF-8, for the command line; the child turns it back with
  // encodingOption.
  std::string encoding = folimar::codepage::toUtf8(folimar::encodingName(options.encoding));

  fs::path reference = root / "reference";
  prepareRunFolder(reference);
  // Its figures are thrown away. Its files are what every compared run must match, and the
  // baseline copies its pages and log.
  runChild({"--child", "convert", reference.string(), encoding});

  std::vector<RunResult> conversion, baseline, check, piped, listed;
  for (int run = 0; run < options.runs; ++run) {
    // Which of the two goes first alternates, so a drift of the machine falls on both alike.
    for (int turn = 0; turn < 2; ++turn) {
      // In round 0 the conversion goes first and the baseline second; in round 1 the baseline goes
      // first, since (1 + 0) % 2 is 1.
      bool isConversion = (run + turn) % 2 == 0;
      fs::path folder = root / (isConversion ? "conversion" : "baseline");
      prepareRunFolder(folder);
      settle(options.rest);
      RunResult result = isConversion
                             ? runChild({"--child", "convert", folder.string(), encoding})
                             : runChild({"--child", "baseline", folder.string(), reference.string(), encoding});
      // An empty difference means pages and log match the reference.
      std::string difference = compareWithReference(folder, reference);
      std::printf("  %7zu records, run %d, %-10s %8.3f s  user %.3f s  system %.3f s  peak %s%s%s\n", records, run + 1,
                  isConversion ? "conversion" : "baseline", result.seconds, result.user, result.system,
                  megabytes(result.peakKiB).c_str(), difference.empty() ? "" : "  DIFFERENT: ", difference.c_str());
      std::fflush(stdout);
      if (!difference.empty()) allSame = false;
      (isConversion ? conversion : baseline).push_back(result);
      fs::remove_all(folder);
    }
    // A run in a fresh run folder of its own, not compared with the reference.
    auto runAlone = [&](const char* kind, const char* label) {
      // The kind names both the folder and the child's kind of run.
      fs::path folder = root / kind;
      prepareRunFolder(folder);
      settle(options.rest);
      RunResult result = runChild({"--child", kind, folder.string(), encoding});
      std::printf("  %7zu records, run %d, %-10s %8.3f s  user %.3f s  system %.3f s  peak %s\n", records, run + 1,
                  label, result.seconds, result.user, result.system, megabytes(result.peakKiB).c_str());
      std::fflush(stdout);
      fs::remove_all(folder);
      return result;
    };
    // Its list page is not among the reference's files.
    if (options.withList) listed.push_back(runAlone("listed", "with list"));
    // The check reads what the conversion reads and writes nothing.
    check.push_back(runAlone("check", "check"));

    // The same conversion with its database piped in, which the run keeps in an unnamed file.
    fs::path pipedRoot = root / "piped";
    // Returns the run folder inside pipedRoot, whose input holds a FIFO in place of the database.
    fs::path pipedFolder = preparePipedFolder(pipedRoot, root / "input");
    settle(options.rest);
    RunResult result =
        runChild({"--child", "piped", pipedFolder.string(), (root / "input" / kDatabase).string(), encoding});
    std::string difference = compareWithReference(pipedFolder, reference);
    std::printf("  %7zu records, run %d, %-10s %8.3f s  user %.3f s  system %.3f s  peak %s%s%s\n", records, run + 1,
                "piped", result.seconds, result.user, result.system, megabytes(result.peakKiB).c_str(),
                difference.empty() ? "" : "  DIFFERENT: ", difference.c_str());
    std::fflush(stdout);
    if (!difference.empty()) allSame = false;
    piped.push_back(result);
    // Removes the FIFO and the links too, so each round builds them again.
    fs::remove_all(pipedRoot);
  }
  // With --keep the input and reference folders stay; the run folders were already removed after
  // each run.
  if (!options.keep) fs::remove_all(root);
  if (options.withList) {
    Medians plain = medians(conversion), list = medians(listed);
    // Without a list 2.0 s and with one 2.2 s give +10.0 % time.
    std::printf(
        "  %7zu records, medians: without a list %.3f s (user+system %.3f s), with a list %.3f s "
        "(user+system %.3f s): %+.1f %% time, %+.1f %% user+system\n",
        records, plain.seconds, plain.user + plain.system, list.seconds, list.user + list.system,
        100 * (list.seconds / plain.seconds - 1), 100 * ((list.user + list.system) / (plain.user + plain.system) - 1));
  }
  // The listed medians are printed above only and are not stored in the Row.
  return {records, medians(conversion), medians(baseline), medians(check), medians(piped), databaseBytes};
}

// The reruns' database changes one record in this many.
constexpr std::size_t kChangeEvery = 100;

struct RerunRow {
  std::size_t records;
  Medians first, unchanged, changed;
};

// Formats into a 200-byte buffer, and snprintf cuts anything longer. The width 17 fits "1 %
// changed rerun" exactly.
std::string runLine(std::size_t records, int run, const char* kind, const RunResult& result) {
  char text[200];
  std::snprintf(text, sizeof text, "  %7zu records, run %d, %-17s %8.3f s  user %.3f s  system %.3f s  peak %s",
                records, run, kind, result.seconds, result.user, result.system, megabytes(result.peakKiB).c_str());
  return text;
}

// Each round: a first run into an empty folder, a rerun over its pages with the same database,
// and a rerun with 1 % of the records changed. Every run's files are compared with a reference
// run of the same database, and the pages each rerun wrote are counted by inode and time.
RerunRow measureReruns(std::size_t records, const Options& options, bool& allSame) {
  // A root of its own, so it never meets the folders of measure for the same count.
  fs::path root = fs::absolute(options.folder) / ("reruns-" + std::to_string(records));
  fs::remove_all(root);
  fs::path input = root / "input";
  fs::create_directories(input);
  fs::create_directories(root / "changed-input");
  // The changed workload uses the same seed plus kChangeEvery. Only its database is kept, as
  // changed.csv; the other input files come from the plain workload written next.
  writeWorkload(root / "changed-input", records, options.seed, options.encoding, kChangeEvery);
  writeWorkload(input, records, options.seed, options.encoding);
  fs::path original = root / "original.csv";
  fs::path changed = root / "changed.csv";
  fs::copy_file(input / kDatabase, original);
  fs::copy_file(root / "changed-input" / kDatabase, changed);
  fs::remove_all(root / "changed-input");
  // Overwrites the one input database with a saved copy, so the same input folder serves both
  // databases.
  auto useDatabase = [&](const fs::path& database) {
    fs::copy_file(database, input / kDatabase, fs::copy_options::overwrite_existing);
  };
  std::string encoding = folimar::codepage::toUtf8(folimar::encodingName(options.encoding));

  fs::path reference = root / "reference";
  fs::path changedReference = root / "reference-changed";
  // The changed reference is made first and the original database restored afterwards, which
  // leaves the input on the original for the reference and the first round.
  useDatabase(changed);
  prepareRunFolder(changedReference);
  runChild({"--child", "convert", changedReference.string(), encoding});
  useDatabase(original);
  prepareRunFolder(reference);
  runChild({"--child", "convert", reference.string(), encoding});

  std::vector<RunResult> first, unchanged, changedRuns;
  fs::path folder = root / "run";
  // Runs the conversion in folder without preparing it, so a rerun finds the pages of the run
  // before. A wrong count of rewritten pages is reported only when the files matched, so an
  // earlier difference is kept. It returns the new states, to serve as before in the next call.
  auto timed = [&](int run, const char* kind, const fs::path& expected, const PageStates& before,
                   std::size_t expectedRewritten, std::vector<RunResult>& results) {
    settle(options.rest);
    RunResult result = runChild({"--child", "convert", folder.string(), encoding});
    std::string difference = compareWithReference(folder, expected);
    PageStates after = pageStates(folder);
    std::size_t rewritten = pagesRewritten(before, after);
    if (difference.empty() && rewritten != expectedRewritten)
      difference = "rewrote " + std::to_string(rewritten) + " pages, not " + std::to_string(expectedRewritten);
    std::printf("%s  pages written %zu%s%s\n", runLine(records, run, kind, result).c_str(), rewritten,
                difference.empty() ? "" : "  DIFFERENT: ", difference.c_str());
    std::fflush(stdout);
    if (!difference.empty()) allSame = false;
    results.push_back(result);
    return after;
  };
  for (int run = 1; run <= options.runs; ++run) {
    useDatabase(original);
    prepareRunFolder(folder);
    PageStates none;
    // An empty before makes every page count as written, and the expected count is one page per
    // record.
    PageStates written = timed(run, "first run", reference, none, records, first);
    // The same database again must rewrite no page.
    written = timed(run, "unchanged rerun", reference, written, 0, unchanged);
    useDatabase(changed);
    // Integer division: 10000 records expect 100 rewritten pages.
    timed(run, "1 % changed rerun", changedReference, written, records / kChangeEvery, changedRuns);
    fs::remove_all(folder);
  }
  if (!options.keep) fs::remove_all(root);
  return {records, medians(first), medians(unchanged), medians(changedRuns)};
}

// Ratios divide each rerun's median time by the first run's. %% prints a literal % through printf,
// while the kind strings in the second table go in as %s arguments and need no escaping.
void printReruns(const std::vector<RerunRow>& rows) {
  std::printf("| Records | First run | Unchanged rerun | Ratio | 1 %% changed rerun | Ratio |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|\n");
  for (const RerunRow& row : rows) {
    std::printf("| %zu | %.3f s | %.3f s | %.2f | %.3f s | %.2f |\n", row.records, row.first.seconds,
                row.unchanged.seconds, row.unchanged.seconds / row.first.seconds, row.changed.seconds,
                row.changed.seconds / row.first.seconds);
  }
  std::printf("\n| Records | Run | User | System | Peak memory |\n");
  std::printf("|---:|---|---:|---:|---:|\n");
  for (const RerunRow& row : rows) {
    // Pointers keep the initializer list from copying each Medians.
    for (auto [kind, medians] : {std::pair<const char*, const Medians*>{"first run", &row.first},
                                 {"unchanged rerun", &row.unchanged},
                                 {"1 % changed rerun", &row.changed}}) {
      std::printf("| %zu | %s | %.3f s | %.3f s | %s |\n", row.records, kind, medians->user, medians->system,
                  megabytes(medians->peakKiB).c_str());
    }
  }
}

}  // namespace

// "--child" as the first argument takes the child path before any option is parsed. Otherwise
// --lists above zero runs only the list collector, --reruns only the rerun rounds, and anything
// else the full measurement. The exit status is 0 when every run matched, 1 after any difference,
// and 2 on an exception.
int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--child") return childMain(argc, argv);
  try {
    Options options = parseOptions(argc, argv);
    if (options.listGroups > 0) {
      int status = 0;
      for (std::size_t records : options.records)
        status |= measureListCollector(records, options.listGroups, options.runs);
      return status;
    }
    std::printf("Machine: %u cores, %s; load average %s\n", std::thread::hardware_concurrency(),
                processorName().c_str(), loadAverage().c_str());
    // Both formats take the same three arguments: the run count, the rest, and a description of
    // the encoding.
    std::printf(
        options.reruns ? "Rounds: %d per record count (a first run, an unchanged rerun, a 1 %% changed rerun), "
                         "%.0f s rest before each; files in %s\n"
                       : "Runs: %d of each per record count, alternated, %.0f s rest before each; files in %s\n",
        options.runs, options.rest, options.encoding == Encoding::Utf8 ? "UTF-8 with LF" : "code page 932 with CR LF");
    bool allSame = true;
    if (options.reruns) {
      std::vector<RerunRow> rows;
      for (std::size_t records : options.records) rows.push_back(measureReruns(records, options, allSame));
      std::printf("\nLoad average afterwards: %s\n\n", loadAverage().c_str());
      printReruns(rows);
      std::printf("%s\n", allSame
                              ? "Every run wrote the same files as the reference, and each rerun the pages it had to."
                              : "Some runs wrote files that differ from the reference, or other pages.");
      return allSame ? 0 : 1;
    }
    std::vector<Row> rows;
    for (std::size_t records : options.records) rows.push_back(measure(records, options, allSame));

    std::printf("\nLoad average afterwards: %s\n\n", loadAverage().c_str());
    std::printf(
        "| Records | Conversion | Baseline | Ratio | Records per second | Peak memory, conversion | Peak memory, baseline |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Row& row : rows) {
      // Ratio is conversion over baseline; records per second divides the count by the median
      // time, so 100000 records in 2.5 s give 40000.
      std::printf("| %zu | %.3f s | %.3f s | %.2f | %.0f | %s | %s |\n", row.records, row.conversion.seconds,
                  row.baseline.seconds, row.conversion.seconds / row.baseline.seconds,
                  row.records / row.conversion.seconds, megabytes(row.conversion.peakKiB).c_str(),
                  megabytes(row.baseline.peakKiB).c_str());
    }
    // Processor time per record tells the program's own work apart from the system's, which the
    // baseline pays as well.
    std::printf("\n| Records | User, conversion | User, baseline | System, conversion | System, baseline |\n");
    std::printf("|---:|---:|---:|---:|---:|\n");
    // Microseconds per record: 0.5 s for 100000 records gives 5 µs.
    auto perRecord = [](double seconds, std::size_t records) { return 1e6 * seconds / records; };
    for (const Row& row : rows) {
      std::printf("| %zu | %.2f µs | %.2f µs | %.2f µs | %.2f µs |\n", row.records,
                  perRecord(row.conversion.user, row.records), perRecord(row.baseline.user, row.records),
                  perRecord(row.conversion.system, row.records), perRecord(row.baseline.system, row.records));
    }
    std::printf("\n| Records | Check | Conversion | Check / conversion | Peak memory, check |\n");
    std::printf("|---:|---:|---:|---:|---:|\n");
    for (const Row& row : rows) {
      std::printf("| %zu | %.3f s | %.3f s | %.2f | %s |\n", row.records, row.check.seconds, row.conversion.seconds,
                  row.check.seconds / row.conversion.seconds, megabytes(row.check.peakKiB).c_str());
    }
    std::printf("\n| Records | Database size | Piped | By name | Peak memory, piped | Peak memory, by name |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|\n");
    for (const Row& row : rows) {
      // The byte count is turned into KiB first, because megabytes takes KiB.
      std::printf("| %zu | %s | %.3f s | %.3f s | %s | %s |\n", row.records,
                  megabytes(static_cast<long>(row.databaseBytes / 1024)).c_str(), row.piped.seconds,
                  row.conversion.seconds, megabytes(row.piped.peakKiB).c_str(),
                  megabytes(row.conversion.peakKiB).c_str());
    }
    if (rows.size() >= 2) {
      // Compares the last count with the first in the --records order: 20000 KiB growing to 30000
      // KiB gives +50.0 %.
      double growth =
          100.0 * (rows.back().conversion.peakKiB - rows.front().conversion.peakKiB) / rows.front().conversion.peakKiB;
      std::printf("\nPeak memory of the conversion from %zu to %zu records: %+.1f %%\n", rows.front().records,
                  rows.back().records, growth);
    }
    std::printf("%s\n", allSame ? "Every run wrote the same files as the reference."
                                : "Some runs wrote files that differ from the reference.");
    return allSame ? 0 : 1;
  } catch (const std::exception& failure) {
    // Failures in option parsing and failed child runs all end here.
    std::fprintf(stderr, "folimar_bench: %s\n", failure.what());
    return 2;
  }
}
