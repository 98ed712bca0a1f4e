// The name guard on names expanded from any pattern and any field values: a name it accepts,
// made absolute and normalised, must lie in the folder that the pattern's own text names, and
// so must every folder the name passes through on the way.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "convert/exchangetag.h"
#include "convert/pathguard.h"
#include "text/codepage.h"
#include "text/failure.h"

namespace {

using namespace folimar;

// A working folder deeper than any name can climb, so that climbing out of it shows.
std::string workingFolder(std::string_view name) {
  std::string folder;
  for (std::ptrdiff_t depth = 2 + std::count(name.begin(), name.end(), '/'); depth > 0; --depth) folder += "/w";
  return folder;
}

std::string normalised(const std::string& working, const std::string& name) {
  std::string path = name.starts_with('/') ? name : working + "/" + name;
  std::string normal = std::filesystem::path(path).lexically_normal().generic_string();
  while (normal.size() > 1 && normal.ends_with('/')) normal.pop_back();
  return normal;
}

bool within(const std::string& path, const std::string& folder) {
  return folder == "/" || path == folder || path.starts_with(folder + "/");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The pattern, then the field values, one a line.
  std::u16string text = codepage::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  Table fields;
  std::size_t start = 0;
  std::size_t end = text.find(u'\n');
  std::u16string pattern = text.substr(0, end);
  for (std::size_t i = 1; end != std::u16string::npos && i < fields.size(); ++i) {
    start = end + 1;
    end = text.find(u'\n', start);
    fields[i] = text.substr(start, end == std::u16string::npos ? end : end - start);
  }

  std::u16string name;
  try {
    name = expandLine(pattern, fields, fields);
    checkExpandedName(pattern, name);
  } catch (const Failure&) {
    return 0;
  }
  std::size_t tag = std::min(pattern.find(u"<&"), pattern.find(u"<%"));
  if (tag == std::u16string::npos) return 0;
  std::size_t slash = pattern.rfind(u'/', tag);
  std::string base = codepage::toUtf8(slash == std::u16string::npos ? u"" : pattern.substr(0, slash + 1));
  std::string full = codepage::toUtf8(name);
  if (!full.starts_with(base)) std::abort();

  std::string working = workingFolder(full);
  std::string folder = normalised(working, base.empty() ? "." : base);
  if (!within(normalised(working, full), folder)) std::abort();
  for (std::size_t at = full.find('/', base.size()); at != std::string::npos; at = full.find('/', at + 1))
    if (!within(normalised(working, full.substr(0, at)), folder)) std::abort();
  return 0;
}
