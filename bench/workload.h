// The benchmark's workload: a seeded database of Japanese member records, a template of about
// thirty lines full of tags, and one replacement-text file; in code page 932 with CR LF, or in
// UTF-8 with LF and a byte-order mark on the database, as a Linux export has it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "text/encoding.h"

namespace folimar::bench {

// The input files, written into one folder; the runs name them as "../<folder>/<file>".
inline constexpr char kDatabase[] = "db.csv";
inline constexpr char kTemplate[] = "template.html";
inline constexpr char kMenu[] = "menu.txt";

// Eight items per record.
inline constexpr int kFieldCount = 8;

// Writes the three input files: the title record and then records data records. The same seed
// gives the same bytes on every machine. changeEvery, when not 0, alters every changeEvery-th
// record (its member number gains a leading 9) and nothing else: converted over the pages of the
// unaltered workload, exactly those records' pages differ.
void writeWorkload(const std::filesystem::path& folder, std::size_t records, std::uint64_t seed,
                   Encoding encoding = Encoding::Cp932, std::size_t changeEvery = 0);

}  // namespace folimar::bench
