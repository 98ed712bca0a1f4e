// readini then writeini on any settings file content, in a folder of its own: the values read
// back after the rewrite must be the values read before it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "privatefolder.h"
#include "settings/inifile.h"
#include "text/codepage.h"

namespace {

using namespace folimar;

bool sameTexts(const Settings& a, const Settings& b) {
  return a.dbfilename == b.dbfilename && a.temfilename == b.temfilename && a.outfilename == b.outfilename &&
         a.logfilename == b.logfilename && a.extextfile == b.extextfile;
}

// The count is written as its number text, with 15 significant digits, so it comes back to
// that precision. An absent count is written as an empty value, which reads as 0. Beyond the
// double range's edge the number text no longer reads back as a number of the same size, and
// the count is not compared there.
bool ordinary(double count) { return std::isfinite(count) && std::fabs(count) <= 1e300; }

bool sameCount(const Settings& before, const Settings& after) {
  double was = before.dbfieldnum.value_or(0);
  if (!after.dbfieldnum) return false;
  if (!ordinary(was)) return true;
  return std::fabs(*after.dbfieldnum - was) <= std::fabs(was) * 1e-14;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string path = fuzz::pathIn("folimar.ini");
  std::u16string name = codepage::fromUtf8(path);
  fuzz::writeBytes(path, std::string(reinterpret_cast<const char*>(data), size));

  Settings first;
  readini(name, first);
  writeini(name, first);
  Settings second;
  readini(name, second);
  if (!sameTexts(first, second) || !sameCount(first, second)) std::abort();

  // From then on the file holds a count, in its number text: rewriting changes nothing more.
  writeini(name, second);
  std::string written = fuzz::readBytes(path);
  Settings third;
  readini(name, third);
  if (!sameTexts(second, third) || !sameCount(second, third)) std::abort();
  writeini(name, third);
  if (ordinary(*second.dbfieldnum) && fuzz::readBytes(path) != written) std::abort();
  return 0;
}
