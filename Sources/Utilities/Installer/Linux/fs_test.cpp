/*
 * Exercises the file tests, the upward searches and the mount-point lookups on a temporary tree
 * built for each test. In that tree, files and directories share names across levels, so a search
 * that accepts the wrong type or stops at the wrong level shows up. Helpers turn each returned
 * heap path into a string and free it, and switch the working directory for the relative searches.
 * Further cases rely on /proc being its own file system and on an overlong start being refused.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "misc.h"
#include "test_tempdir.h"

namespace {

// A heap path from the services, as a string ("(null)" for NULL), freed.
std::string take(char *path) {
  // Frees the path when take returns; a NULL result is also passed to free, which ignores it.
  std::unique_ptr<char, decltype(&std::free)> owned(path, &std::free);
  return path ? std::string(path) : std::string("(null)");
}

// Runs the search with the working directory inside `dir`.
class InDir {
 public:
  // getcwd with a null buffer and a size of 0 returns a heap copy (a glibc extension); the
  // destructor changes back to it and then frees it.
  explicit InDir(const std::string &dir) : saved_(getcwd(nullptr, 0)) {
    EXPECT_EQ(0, chdir(dir.c_str()));
  }
  ~InDir() {
    EXPECT_EQ(0, chdir(saved_));
    std::free(saved_);
  }

 private:
  char *saved_;
};

// A small medium: files and directories named alike on several levels.
class FileTree : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("top/LICENSE", "license");
    dir.write("top/n", "top n");
    dir.write("top/installer/n", "installer n");
    dir.write("top/a/b/c", "");
    dir.write("top/a/n", "a n");
    // a/b/n is a directory, so find_file_up from a/b/c must pass it and reach a/n, while
    // find_dir_up takes it.
    dir.mkdir("top/a/b/n");  // a directory named like the wanted file
    dir.mkdir("top/a/d");
    dir.write("top/d", "a file named like the wanted directory");
    // link points at a regular file, while dangling points at a path that does not exist, so of
    // the three tests only the one that does not follow links accepts dangling.
    symlink((dir / "top/LICENSE").c_str(), (dir / "top/link").c_str());
    symlink((dir / "top/missing").c_str(), (dir / "top/dangling").c_str());
  }
  TempDir dir;
};

TEST_F(FileTree, FileTestsByType) {
  const struct {
    const char *name;
    // 0 means yes: installer is a directory, so only check_directory gives 0 for it; link passes
    // check_file and check_file_symlink because its target is a regular file.
    int file, file_symlink, directory;
  } cases[] = {
      {"top/LICENSE", 0, 0, 1},  {"top/installer", 1, 1, 0}, {"top/link", 0, 0, 1},
      {"top/dangling", 1, 0, 1}, {"top/missing", 1, 1, 1},
  };
  for (const auto &c : cases) {
    const std::string path = dir / c.name;
    EXPECT_EQ(c.file, check_file(path.c_str())) << c.name;
    EXPECT_EQ(c.file_symlink, check_file_symlink(path.c_str())) << c.name;
    EXPECT_EQ(c.directory, check_directory(path.c_str())) << c.name;
  }
}

TEST_F(FileTree, MissingFileLeavesErrnoOfStat) {
  errno = 0;
  EXPECT_EQ(1, check_file((dir / "top/missing").c_str()));
  EXPECT_EQ(ENOENT, errno);
  // check_file fails on a directory without touching errno, which the EINTR marker shows.
  errno = EINTR;  // the wrong type leaves errno as it was
  EXPECT_EQ(1, check_file((dir / "top/installer").c_str()));
  EXPECT_EQ(EINTR, errno);
}

TEST_F(FileTree, FindFileUpWalksTowardTheRootNearestFirst) {
  const std::string top = dir / "top";
  // With a trailing slash, installer is itself the directory part and its own n is found; without
  // the slash, installer is dropped as the last component and top/n is found first.
  const struct {
    std::string start, name, found;
  } cases[] = {
      {top + "/a/b/c", "n", top + "/a/n"},  // skips the directory a/b/n
      {top + "/a/b/c", "LICENSE", top + "/LICENSE"},
      {top + "/installer/", "n", top + "/installer/n"},  // trailing slash: own dir first
      {top + "/installer", "n", top + "/n"},             // last component dropped
      {top + "/a/b/c", "nothing-here", "(null)"},
      {"no-slash-at-all", "n", "(null)"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.found, take(find_file_up(c.start.c_str(), c.name.c_str())))
        << c.start << " " << c.name;
}

TEST_F(FileTree, FindDirUpAcceptsOnlyDirectories) {
  const std::string top = dir / "top";
  EXPECT_EQ(top + "/a/d", take(find_dir_up((top + "/a/b/c").c_str(), "d")));
  EXPECT_EQ(top + "/a/b/n", take(find_dir_up((top + "/a/b/c").c_str(), "n")));
  // top/d is a regular file, so the directory search passes it over.
  EXPECT_EQ("(null)", take(find_dir_up((top + "/x").c_str(), "d")));  // top/d is a file
  EXPECT_EQ("(null)", take(find_dir_up(nullptr, "d")));
}

TEST_F(FileTree, RelativeSearchesFromTheWorkingDirectory) {
  InDir in(dir / "top");
  // Results keep the relative form of the start: "./" followed by the name.
  EXPECT_EQ("./LICENSE", take(get_filename("./", "LICENSE")));
  EXPECT_EQ("./installer/n", take(get_filename("./installer/", "n")));
  EXPECT_EQ("./LICENSE", take(get_filename("./installer/", "LICENSE")));
  // Manifest is not found by the upward search, and the mount-point fallback gives NULL for "./",
  // so the result is NULL.
  EXPECT_EQ("(null)", take(get_filename("./", "Manifest")));  // no mount point for "./"
  EXPECT_EQ("(null)", take(get_cd_mpoint("./")));
}

TEST(MountPoint, RootFileSystemAndUnreadablePathsGiveNull) {
  // "/" lies on the root file system, and get_cd_mpoint gives NULL for it, as it does for a path
  // that cannot be examined.
  EXPECT_EQ("(null)", take(get_cd_mpoint("/")));
  EXPECT_EQ("(null)", take(get_cd_mpoint("/no/such/path")));
}

TEST(MountPoint, FileOnAnotherFileSystemGivesItsMountPoint) {
  // /proc is its own file system on every Linux host.
  EXPECT_EQ("/proc", take(get_cd_mpoint("/proc/self/status")));
  EXPECT_EQ("/proc", take(get_cd_mpoint("/proc")));
  EXPECT_EQ("/proc", take(get_cd_mpoint("/proc/")));
  // /proc/version is a regular file in an ancestor of /proc/self/status, so the upward search
  // finds it.
  EXPECT_EQ("/proc/version", take(get_filename("/proc/self/status", "version")));
}

TEST(Searches, OverlongInputsAreRefusedWithoutOverflow) {
  const std::string long_start(5000, 'a');
  // The start is a slash followed by 5000 letters, 5001 bytes in all, and both searches are
  // expected to give NULL for it.
  EXPECT_EQ("(null)", take(find_file_up(("/" + long_start).c_str(), "n")));
  EXPECT_EQ("(null)", take(find_dir_up(("/" + long_start).c_str(), "n")));
}

}  // namespace
