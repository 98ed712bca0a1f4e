#include "files/spoolfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "files/textreader.h"
#include "text/codepage.h"
#include "text/failure.h"
#include "text/shown.h"

namespace folimar {
namespace {

// A name only for as long as mkstemp needs one, where the file system or the kernel has no
// O_TMPFILE; mkstemp makes it 0600, so nobody else opens it in that moment.
Descriptor openNamedAndUnlink(const std::string& folder) {
  std::string path = folder + "/folimar-spool-XXXXXX";
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  Descriptor fd(::mkostemp(name.data(), O_CLOEXEC));
  if (fd.valid()) ::unlink(name.data());
  return fd;
}

Descriptor openUnnamed(const std::string& folder) {
  Descriptor fd(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  // EISDIR from kernels before 3.11, EOPNOTSUPP from file systems without unnamed files.
  if (!fd.valid() && (errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL)) return openNamedAndUnlink(folder);
  return fd;
}

[[noreturn]] void failSpool(TextReader& reader, std::string_view what, const std::string& folder, int error) {
  throw Failure(std::string(what) + quotedName(reader.name()) + " を読み直すための一時ファイルを" +
                quotedName(codepage::fromUtf8(folder)) + " に書けません（" + systemReason(error) +
                "）。一時ファイルの場所は環境変数 TMPDIR で変えられます");
}

}  // namespace

std::string temporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

Descriptor spoolRest(TextReader& reader, std::string_view what) {
  std::string folder = temporaryFolder();
  Descriptor spool = openUnnamed(folder);
  if (!spool.valid()) failSpool(reader, what, folder, errno);
  reader.takeRest([&](std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t put = ::write(spool.get(), bytes.data(), bytes.size());
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) failSpool(reader, what, folder, errno);
      bytes.remove_prefix(static_cast<std::size_t>(put));
    }
  });
  return spool;
}

Descriptor readSpoolAgain(const Descriptor& spool) {
  Descriptor fd(::dup(spool.get()));
  if (fd.valid() && ::lseek(fd.get(), 0, SEEK_SET) == 0) return fd;
  int error = errno;
  throw Failure("一時ファイルを読み直せません（" + systemReason(error) + "）");
}

}  // namespace folimar
