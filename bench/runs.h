// One timed run of the benchmark, each in a fresh process: the conversion as the Start button
// runs it, or the baseline that writes the same bytes with plain buffered writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "text/encoding.h"

namespace folimar::bench {

// The names a run uses inside its own folder; the inputs are in the sibling folder "input".
inline constexpr char kLog[] = "bench.log";
inline constexpr char kPages[] = "out";

struct RunResult {
  double seconds = 0;  // wall time of the writing alone, measured inside the process
  double user = 0;     // processor time of the writing alone, in the program and in the system
  double system = 0;
  long peakKiB = 0;  // VmHWM of the process at its end
};

// Makes folder a fresh working folder for a run: empty, with the pages' folder and a settings
// file that names the menu in slot 1.
void prepareRunFolder(const std::filesystem::path& folder);

// In this process: the conversion, in folder, with the workload's encoding. Throws when it fails
// or asks to end the program.
// withList adds a list page of every record, one line each, linking its page.
RunResult convertHere(const std::filesystem::path& folder, Encoding encoding, bool withList = false);

// In this process: the conversion as above, in folder, with its database "../input/db.csv" a FIFO
// that a thread fills from source as the run reads it, as a database piped in.
RunResult convertPipedHere(const std::filesystem::path& folder, const std::filesystem::path& source, Encoding encoding);

// Makes folder/input a copy of input whose database is a FIFO (the other files are links to
// input's), and folder/run a fresh run folder beside it: the names the run uses stay the same.
std::filesystem::path preparePipedFolder(const std::filesystem::path& folder, const std::filesystem::path& input);

// In this process: the check of the same run, in folder, which writes nothing. Throws when it
// finds an error.
RunResult checkHere(const std::filesystem::path& folder, Encoding encoding);

// In this process: loads every page and the log of reference into memory, then times writing
// them into folder, a line (ending as the encoding ends lines) per call, with buffers as large as
// the conversion's.
RunResult writeBaselineHere(const std::filesystem::path& folder, const std::filesystem::path& reference,
                            Encoding encoding);

// Compares the pages and the log of a run with the reference; the log's start and end times
// may differ. Empty when all agree, else the first difference.
std::string compareWithReference(const std::filesystem::path& folder, const std::filesystem::path& reference);

// Which file each page of a run is, and when it was last written, by the page's name.
struct PageState {
  std::uint64_t inode = 0;
  std::int64_t modifiedNs = 0;
};
using PageStates = std::map<std::string, PageState>;
PageStates pageStates(const std::filesystem::path& folder);

// How many pages of after are not the same file, unwritten, as in before, new pages included.
std::size_t pagesRewritten(const PageStates& before, const PageStates& after);

}  // namespace folimar::bench
