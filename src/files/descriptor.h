// A file descriptor that is closed when its owner goes, or one borrowed from another owner: the
// one place a descriptor of the files layer is closed. Every open in the layer gives one; an
// invalid one, with errno set, is an open that failed.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace folimar {

class Descriptor {
public:
  Descriptor() = default;
  // Takes fd; -1, as a failed open gives, holds nothing.
  explicit Descriptor(int fd) : fd_(fd), owned_(fd >= 0) {}
  // Uses fd without closing it, such as AT_FDCWD or a descriptor its owner keeps open.
  static Descriptor borrowed(int fd) {
    Descriptor descriptor;
    descriptor.fd_ = fd;
    return descriptor;
  }
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), owned_(std::exchange(other.owned_, false)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this == &other) return *this;
    reset();
    fd_ = std::exchange(other.fd_, -1);
    owned_ = std::exchange(other.owned_, false);
    return *this;
  }

  int get() const { return fd_; }
  // AT_FDCWD, borrowed, counts as held.
  bool valid() const { return fd_ != -1; }
  void reset() {
    if (owned_) ::close(fd_);
    fd_ = -1;
    owned_ = false;
  }
  // Closes now and tells how it went: 0, or the errno close gave. For a written file, whose last
  // bytes may fail to reach it only here (NFS, a quota); a borrowed descriptor is left open.
  int close() {
    bool owned = std::exchange(owned_, false);
    int fd = std::exchange(fd_, -1);
    if (!owned || ::close(fd) == 0) return 0;
    return errno;
  }
  // Hands the descriptor to an owner outside the layer, such as fdopendir; no longer held here.
  int release() {
    owned_ = false;
    return std::exchange(fd_, -1);
  }

private:
  int fd_ = -1;
  bool owned_ = false;
};

}  // namespace folimar
