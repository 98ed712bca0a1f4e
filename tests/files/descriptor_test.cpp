#include "files/descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

namespace folimar {
namespace {

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int openNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

// Who closes what: an owner closes once, whichever way it lets go; a borrower never does.
TEST(DescriptorTest, OnlyTheOwnerCloses) {
  int fd = openNull();
  ASSERT_GE(fd, 0);
  {
    Descriptor borrowed = Descriptor::borrowed(fd);
    EXPECT_TRUE(borrowed.valid());
    EXPECT_EQ(borrowed.close(), 0);
    EXPECT_FALSE(borrowed.valid());
  }
  EXPECT_TRUE(isOpen(fd)) << "a borrowed descriptor stays open";
  {
    Descriptor owner(fd);
    Descriptor moved = std::move(owner);
    EXPECT_FALSE(owner.valid());
    EXPECT_EQ(moved.get(), fd);
  }
  EXPECT_FALSE(isOpen(fd)) << "the owner it was moved to closed it";

  fd = openNull();
  Descriptor released(fd);
  EXPECT_EQ(released.release(), fd);
  EXPECT_FALSE(released.valid());
  released.reset();
  EXPECT_TRUE(isOpen(fd)) << "released to another owner";
  ::close(fd);
}

// close() tells what the system said, where the destructor could only drop it.
TEST(DescriptorTest, CloseReportsItsResult) {
  int fd = openNull();
  Descriptor owner(fd);
  EXPECT_EQ(owner.close(), 0);
  EXPECT_FALSE(isOpen(fd));
  EXPECT_EQ(owner.close(), 0) << "nothing left to close";

  Descriptor stale(fd);  // a number closed already: the system refuses it
  EXPECT_EQ(stale.close(), EBADF);
  EXPECT_FALSE(Descriptor(-1).valid());
}

}  // namespace
}  // namespace folimar
