#include "files/runlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "text/failure.h"

namespace folimar {

namespace {

// Where the folder itself cannot be locked, the lock goes on this file in it, made once and kept.
constexpr char kLockFile[] = ".folimar.lock";

[[noreturn]] void refuseBusy() {
  throw Busy("この作業フォルダーでは別の変換が実行中です（その変換が終わってから、もう一度実行してください）");
}

}  // namespace

// On the folder rather than on a file in it: folimar.ini is replaced by rename, and a lock file
// would be one more file to leave behind.
FolderLock::FolderLock() : fd_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (!fd_.valid()) {
    int error = errno;
    throw Failure("作業フォルダーを開けません（" + systemReason(error) + "）");
  }
  if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) return;
  int error = errno;
  fd_.reset();
  if (error == EWOULDBLOCK) refuseBusy();
  // NFS takes an exclusive lock only on a file open for writing, which a folder never is.
  if (error == EBADF) {
    fd_ = Descriptor(::open(kLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd_.valid() && ::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) return;
    error = errno;
    fd_.reset();
    if (error == EWOULDBLOCK) refuseBusy();
    throw Failure(std::string("作業フォルダーをロックできません（フォルダーはロックできず、ロック用のファイル「") +
                  kLockFile + "」も使えません：" + systemReason(error) +
                  "。同時に 2 つの変換が動かないようにするため、変換しませんでした）");
  }
  throw Failure("作業フォルダーをロックできません（" + systemReason(error) +
                "。同時に 2 つの変換が動かないようにするため、変換しませんでした）");
}

}  // namespace folimar
