// The benchmark's workload: a seeded database of Japanese member records in code page 932, a
// template of about thirty lines full of tags, and one replacement-text file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace folimar::bench {

// The input files, written into one folder; the runs name them as "../<folder>/<file>".
inline constexpr char kDatabase[] = "db.csv";
inline constexpr char kTemplate[] = "template.html";
inline constexpr char kMenu[] = "menu.txt";

// Eight items per record.
inline constexpr int kFieldCount = 8;

// Writes the three input files: the title record and then records data records. The same seed
// gives the same bytes on every machine.
void writeWorkload(const std::filesystem::path& folder, std::size_t records, std::uint64_t seed);

}  // namespace folimar::bench
