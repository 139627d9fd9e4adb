/*
 * Checks the printk level helpers on ordinary files in a temporary directory, so /proc is never
 * touched. It covers the lowered level, reading and writing the four values, failures, and
 * recovery from a record left by another run. In the recovery cases the printk file starts
 * lowered, so only an actual restore changes its contents.
 */
#include "newt_console.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "misc_records.h"

#include "test_tempdir.h"

namespace {

TEST(ConsoleLevel, LoweredLevelIsAtLeastThreeAndTheMinimum) {
  const struct {
    int levels[4];
    int lowered;
  } cases[] = {
      {{4, 4, 1, 7}, 3}, {{7, 4, 5, 7}, 5}, {{1, 4, 1, 7}, 3}, {{0, 4, 1, 7}, 3}, {{8, 4, 9, 7}, 9},
  };
  // The lowered level is max(3, levels[2]): {7,4,5,7} gives 5 and {8,4,9,7} gives 9, while a
  // minimum of 1 gives 3.
  for (const auto &c : cases) EXPECT_EQ(c.lowered, lowered_console_level(c.levels));
}

TEST(ConsoleLevel, ReadsAndWritesTheFourValues) {
  TempDir dir;
  // Tabs are accepted because fscanf's %d skips any whitespace before a number.
  const std::string file = dir.write("printk", "4\t4\t1\t7\n");
  int levels[4] = {};
  ASSERT_EQ(0, read_console_levels(file.c_str(), levels));
  EXPECT_EQ(4, levels[0]);
  EXPECT_EQ(7, levels[3]);
  const int lowered[4] = {3, 4, 1, 7};
  ASSERT_EQ(0, write_console_levels(file.c_str(), lowered));
  EXPECT_EQ("3 4 1 7\n", TempDir::read(file));
}

TEST(ConsoleLevel, UnreadableSettingIsAFailure) {
  TempDir dir;
  int levels[4] = {9, 9, 9, 9};
  EXPECT_EQ(-1, read_console_levels((dir / "missing").c_str(), levels));
  const std::string short_file = dir.write("short", "4 4 1\n");
  EXPECT_EQ(-1, read_console_levels(short_file.c_str(), levels));
  // read_console_levels reads into its own array and copies only after all four values are read,
  // so `levels` keeps its 9s.
  EXPECT_EQ(9, levels[0]);  // nothing taken from a failed read
  EXPECT_EQ(-1, write_console_levels((dir / "no-dir/printk").c_str(), levels));
}

}  // namespace

// A record left by a run that lowered the level and was killed: the next run
// puts the recorded level back.  A live run's record stays as it is, one from
// before the last boot is dropped (the boot reset the level), a damaged one
// is dropped.
TEST(ConsoleLevel, RecoveryFromARecordOfAnEndedRun) {
  // The child exits at once and is reaped, so its pid names a process that has ended.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  RecordOwner ended = current_record_owner();
  ended.pid = child;
  RecordOwner earlier_boot = ended;
  earlier_boot.boot = "another-boot";
  const RecordOwner alive = current_record_owner();

  // In "no levels" the field "4 4 x" fails parse_levels, so the record is treated as damaged and
  // removed, like one without an owner.
  const struct {
    const char *what;
    std::string record;
    int restored;
    const char *printk_after;
    bool record_kept;
  } cases[] = {
      {"ended", record_text(ended, {{"levels", "4 4 1 7"}}), 1, "4 4 1 7\n", false},
      {"alive", record_text(alive, {{"levels", "4 4 1 7"}}), 0, "3 4 1 7\n", true},
      {"before the boot", record_text(earlier_boot, {{"levels", "4 4 1 7"}}), 0, "3 4 1 7\n",
       false},
      {"no levels", record_text(ended, {{"levels", "4 4 x"}}), 0, "3 4 1 7\n", false},
      {"damaged", "levels 4 4 1 7\n", 0, "3 4 1 7\n", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string printk = dir.write("printk", "3 4 1 7\n");
    const std::string record = dir.write("console-level", c.record);
    EXPECT_EQ(c.restored, recover_console_level(record.c_str(), printk.c_str()));
    EXPECT_EQ(c.printk_after, TempDir::read(printk));
    EXPECT_EQ(c.record_kept, std::filesystem::exists(record));
  }
  TempDir dir;
  // Without a record file, recovery returns 0 and writes nothing.
  EXPECT_EQ(0, recover_console_level((dir / "none").c_str(), (dir / "printk").c_str()));
}
