#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "cvninstall_driver.h"
#include "test_tempdir.h"

namespace {
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};
}  // namespace

// A second holder (another open file, as another process has) is refused
// while the first holds the lock, and succeeds once the first is gone; the
// file tells who holds it, and no command inherits the descriptor.
TEST(InstanceLock, OneHolderAtATime) {
  TempDir dir;
  const std::string path = dir / "install.lock";

  InstanceLock first = try_instance_lock(path.c_str());
  ASSERT_EQ(InstanceLock::kHeld, first.state);
  Fd first_fd{first.fd};
  EXPECT_NE(0, fcntl(first.fd, F_GETFD) & FD_CLOEXEC);
  EXPECT_EQ(static_cast<long>(getpid()), instance_lock_holder(path.c_str()));

  const InstanceLock second = try_instance_lock(path.c_str());
  EXPECT_EQ(InstanceLock::kBusy, second.state);
  EXPECT_EQ(-1, second.fd);

  close(first_fd.fd);
  first_fd.fd = -1;
  InstanceLock third = try_instance_lock(path.c_str());
  Fd third_fd{third.fd};
  EXPECT_EQ(InstanceLock::kHeld, third.state);
}

TEST(InstanceLock, MissingDirectoryIsUnavailableNotBusy) {
  TempDir dir;
  const std::string path = dir / "no-such-dir/install.lock";
  const InstanceLock lock = try_instance_lock(path.c_str());
  EXPECT_EQ(InstanceLock::kUnavailable, lock.state);
  EXPECT_EQ(ENOENT, lock.error);
  EXPECT_EQ(0, instance_lock_holder(path.c_str()));
}
