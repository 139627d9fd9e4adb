#include "newt_console.h"

#include <gtest/gtest.h>

#include "test_tempdir.h"

namespace {

TEST(ConsoleLevel, LoweredLevelIsAtLeastThreeAndTheMinimum) {
  const struct {
    int levels[4];
    int lowered;
  } cases[] = {
      {{4, 4, 1, 7}, 3}, {{7, 4, 5, 7}, 5}, {{1, 4, 1, 7}, 3}, {{0, 4, 1, 7}, 3}, {{8, 4, 9, 7}, 9},
  };
  for (const auto &c : cases) EXPECT_EQ(c.lowered, lowered_console_level(c.levels));
}

TEST(ConsoleLevel, ReadsAndWritesTheFourValues) {
  TempDir dir;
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
  EXPECT_EQ(9, levels[0]);  // nothing taken from a failed read
  EXPECT_EQ(-1, write_console_levels((dir / "no-dir/printk").c_str(), levels));
}

}  // namespace
