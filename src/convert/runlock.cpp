#include "convert/runlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "text/failure.h"

namespace folimar {

// On the folder rather than on a file in it: folimar.ini is replaced by rename, and a lock file
// would be one more file to leave behind.
FolderLock::FolderLock() : fd_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ < 0) {
    int error = errno;
    throw Failure("作業フォルダーを開けません（" + systemReason(error) + "）");
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
  int error = errno;
  ::close(fd_);
  fd_ = -1;
  if (error == EWOULDBLOCK)
    throw Busy("この作業フォルダーでは別の変換が実行中です（その変換が終わってから、もう一度実行してください）");
  throw Failure("作業フォルダーをロックできません（" + systemReason(error) + "）");
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace folimar
