#include <fcntl.h>
#include <sys/stat.h>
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

constexpr uid_t kNobody = 65534;
}  // namespace

// A second holder (another open file, as another process has) is refused
// while the first holds the lock, and succeeds once the first is gone; the
// file tells who holds it, and no command inherits the descriptor.
TEST(InstanceLock, OneHolderAtATime) {
  TempDir dir;
  Fd dir_fd{open(dir.path().c_str(), O_RDONLY | O_DIRECTORY)};

  InstanceLock first = try_instance_lock(dir_fd.fd, "install.lock");
  ASSERT_EQ(InstanceLock::kHeld, first.state);
  Fd first_fd{first.fd};
  EXPECT_NE(0, fcntl(first.fd, F_GETFD) & FD_CLOEXEC);
  EXPECT_EQ(static_cast<long>(getpid()), instance_lock_holder(dir_fd.fd, "install.lock"));

  const InstanceLock second = try_instance_lock(dir_fd.fd, "install.lock");
  EXPECT_EQ(InstanceLock::kBusy, second.state);
  EXPECT_EQ(-1, second.fd);

  close(first_fd.fd);
  first_fd.fd = -1;
  InstanceLock third = try_instance_lock(dir_fd.fd, "install.lock");
  Fd third_fd{third.fd};
  EXPECT_EQ(InstanceLock::kHeld, third.state);
}

// A lock file that is not a plain file of root's is refused, and nothing
// behind it is written to.
TEST(InstanceLock, UnfitFilesAreRefusedUntouched) {
  TempDir dir;
  const std::string victim = dir.write("victim", "precious\n");
  struct Case {
    const char *what;
    void (*make)(const std::string &lock, const std::string &victim);
    PathFault fault;
  };
  const Case cases[] = {
      {"symbolic link", [](const std::string &l, const std::string &v) { symlink(v.c_str(), l.c_str()); },
       PathFault::kSymlink},
      {"hard link", [](const std::string &l, const std::string &v) { link(v.c_str(), l.c_str()); },
       PathFault::kLinked},
      {"directory", [](const std::string &l, const std::string &) { mkdir(l.c_str(), 0700); },
       PathFault::kNotRegular},
      {"another user's file",
       [](const std::string &l, const std::string &) {
         close(open(l.c_str(), O_CREAT | O_WRONLY, 0600));
         if (chown(l.c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "chown";
       },
       PathFault::kNotRootOwned},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string sub = dir.mkdir(c.what);
    c.make(sub + "/install.lock", victim);
    Fd sub_fd{open(sub.c_str(), O_RDONLY | O_DIRECTORY)};
    const InstanceLock lock = try_instance_lock(sub_fd.fd, "install.lock");
    EXPECT_EQ(InstanceLock::kUnavailable, lock.state);
    EXPECT_EQ(c.fault, lock.fault);
    EXPECT_EQ(-1, lock.fd);
    EXPECT_EQ("precious\n", TempDir::read(victim));
  }
}

// The state directory: created for root alone when missing, reused when it
// is sound, and refused, naming the path at fault, when any user but root
// could change it or a link would redirect it.
TEST(StateDir, OnlyARootOnlyDirectoryServes) {
  struct Case {
    const char *what;
    void (*make)(const TempDir &dir);
    const char *path;   // below the temporary directory
    PathFault fault;
    const char *where;  // the path at fault, below the temporary directory
  };
  const Case cases[] = {
      {"created", [](const TempDir &) {}, "state", PathFault::kNone, "state"},
      {"existing 0755", [](const TempDir &d) { chmod(d.mkdir("state").c_str(), 0755); }, "state",
       PathFault::kNone, "state"},
      {"symbolic link",
       [](const TempDir &d) { symlink(d.mkdir("elsewhere").c_str(), (d / "state").c_str()); },
       "state", PathFault::kSymlink, "state"},
      {"a file", [](const TempDir &d) { d.write("state"); }, "state", PathFault::kNotDirectory,
       "state"},
      {"another user's",
       [](const TempDir &d) {
         if (chown(d.mkdir("state").c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "chown";
       },
       "state", PathFault::kNotRootOwned, "state"},
      {"writable by others, even sticky",
       [](const TempDir &d) { chmod(d.mkdir("state").c_str(), 01777); }, "state",
       PathFault::kWritableByOthers, "state"},
      {"a parent writable by others",
       [](const TempDir &d) { chmod(d.mkdir("open").c_str(), 0777); }, "open/state",
       PathFault::kWritableByOthers, "open"},
      {"a sticky parent", [](const TempDir &d) { chmod(d.mkdir("tmp").c_str(), 01777); },
       "tmp/state", PathFault::kNone, "tmp/state"},
      {"a parent that is a link",
       [](const TempDir &d) { symlink(d.mkdir("real").c_str(), (d / "run").c_str()); },
       "run/state", PathFault::kSymlink, "run"},
      {"a missing parent", [](const TempDir &) {}, "run/state", PathFault::kMissing, "run"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.make(dir);
    const std::string path = dir / c.path;
    const StateDir state = open_state_dir(path.c_str());
    Fd fd{state.fd};
    EXPECT_EQ(c.fault, state.fault);
    EXPECT_EQ(dir / c.where, state.where);
    if (c.fault == PathFault::kNone) {
      struct stat st {};
      ASSERT_EQ(0, fstat(state.fd, &st));
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(0u, st.st_uid);
      EXPECT_EQ(0, st.st_mode & 022);
    } else {
      EXPECT_EQ(-1, state.fd);
    }
  }
}

// The next place serves only where the first one's parent is missing; an
// unsafe first place is an error, so that every run chooses the same place.
TEST(StateDir, FallsBackOnlyForAMissingParent) {
  TempDir dir;
  const std::string missing = dir / "no-run/state";
  const std::string fallback = dir / "var/state";
  dir.mkdir("var");
  const char *const both[] = {missing.c_str(), fallback.c_str()};
  StateDir chosen = choose_state_dir(both, 2);
  Fd chosen_fd{chosen.fd};
  EXPECT_EQ(PathFault::kNone, chosen.fault);
  EXPECT_EQ(fallback, chosen.where);

  const std::string unsafe = dir.mkdir("run/state");
  chmod(unsafe.c_str(), 0777);
  const char *const unsafe_first[] = {unsafe.c_str(), fallback.c_str()};
  const StateDir refused = choose_state_dir(unsafe_first, 2);
  EXPECT_EQ(PathFault::kWritableByOthers, refused.fault);
  EXPECT_EQ(unsafe, refused.where);

  const char *const none[] = {missing.c_str()};
  EXPECT_EQ(PathFault::kMissing, choose_state_dir(none, 1).fault);
}
