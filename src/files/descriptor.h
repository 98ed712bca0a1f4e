// A file descriptor that is closed when its owner goes, or one borrowed from another owner.
#pragma once

#include <unistd.h>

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

private:
  int fd_ = -1;
  bool owned_ = false;
};

}  // namespace folimar
