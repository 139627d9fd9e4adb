/*
 * Checks the two type-number predicates against statfs numbers: each row names a file system and
 * says whether it is ISO 9660 and whether it counts as local.
 */
#include "fs_fstype.h"

#include <gtest/gtest.h>

namespace {

TEST(FileSystemType, IsoAndLocalByTypeNumber) {
  const struct {
    const char *name;
    unsigned long type;
    bool iso, local;
  } cases[] = {
      {"iso9660", 0x9660, true, false},      {"ext2/3/4", 0xEF53, false, true},
      {"reiserfs", 0x52654973, false, true}, {"gfs/gfs2", 0x01161970, false, true},
      {"xfs", 0x58465342, false, false},     {"nfs", 0x6969, false, false},
      {"tmpfs", 0x01021994, false, false},   {"udf", 0x15013346, false, false},
  };
  // Each failure message ends with the row's name, so a failing row can be told from the others.
  for (const auto &c : cases) {
    EXPECT_EQ(c.iso, fs_type_is_iso9660(c.type)) << c.name;
    EXPECT_EQ(c.local, fs_type_is_local(c.type)) << c.name;
  }
}

}  // namespace
