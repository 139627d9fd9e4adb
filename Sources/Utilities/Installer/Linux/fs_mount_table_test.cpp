#include "fs_mount_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

constexpr auto kDevice = MountField::kDevice;
constexpr auto kType = MountField::kType;

TEST(MountLine, MatchesThePathFollowedByABlankAfterTheDevice) {
  const struct {
    const char *line, *path;
    MountField which;
    const char *want;  // nullptr: no match
  } cases[] = {
      {"/dev/sr0 /mnt/cdrom iso9660 ro 0 0", "/mnt/cdrom", kDevice, "/dev/sr0"},
      {"/dev/sr0 /mnt/cdrom iso9660 ro 0 0", "/mnt/cdrom", kType, "iso9660"},
      {"/dev/sdb1 /media/mnt ext2 rw 0 0", "/mnt", kDevice, "/dev/sdb1"},  // a tail matches
      {"/dev/sr0 /mnt/cdrom iso9660 ro 0 0", "/mnt", kDevice, nullptr},    // a head does not
      {"/mnt /other ext2 rw 0 0", "/mnt", kDevice, nullptr},  // the device field is not sought
      {"/dev/sr0 /mnt/cdrom iso9660", "/mnt/cdrom", kDevice, "/dev/sr0"},
      {"/dev/sr0 /mnt/cdrom iso9660", "/mnt/cdrom", kType, nullptr},  // no blank after the type
      {"/dev/sr0", "/dev/sr0", kDevice, nullptr},                     // no blank at all
  };
  for (const auto &c : cases) {
    const auto got = mount_line_field(c.line, c.path, c.which);
    EXPECT_EQ(c.want != nullptr, got.has_value()) << c.line << " / " << c.path;
    if (got && c.want) {
      EXPECT_EQ(c.want, *got) << c.line;
    }
  }
}

TEST(MountTableEscapes, EncodedAndDecodedLikeTheKernel) {
  const struct {
    const char *plain, *encoded;
  } cases[] = {
      {"/mnt/cdrom", "/mnt/cdrom"},
      {"/mnt/my cd", "/mnt/my\\040cd"},
      {"a\tb\nc\\d", "a\\011b\\012c\\134d"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(c.encoded, mount_field_encode(c.plain));
    EXPECT_EQ(c.plain, mount_field_decode(c.encoded));
  }
  EXPECT_EQ("a\\9b\\", mount_field_decode("a\\9b\\"));  // no escape: kept
}

// A mount table in a temporary file.
class Table {
 public:
  explicit Table(const std::string &text) : file_(std::tmpfile()) {
    std::fputs(text.c_str(), file_);
    std::rewind(file_);
  }
  ~Table() { std::fclose(file_); }
  std::string lookup(const std::string &path, MountField which) {
    std::rewind(file_);
    const auto got = mount_table_lookup(file_, path, which);
    return got ? *got : "(null)";
  }

 private:
  std::FILE *file_;
};

TEST(MountTable, FirstUsableLineWins) {
  Table table(
      "proc /proc proc rw 0 0\n"
      "odd /mnt/x tmpfs\n"
      "/dev/sr0 /mnt/x iso9660 ro 0 0\n"
      "/dev/sr1 /mnt/x udf ro 0 0\n"
      "my\\040dev /mnt/my\\040cd tmpfs rw 0 0\n");
  EXPECT_EQ("odd", table.lookup("/mnt/x", kDevice));
  EXPECT_EQ("iso9660", table.lookup("/mnt/x", kType));  // no blank after "odd"'s type
  EXPECT_EQ("my dev", table.lookup("/mnt/my cd", kDevice));
  EXPECT_EQ("(null)", table.lookup("/mnt/y", kDevice));
}

TEST(MountTable, LongLinesAreReadWhole) {
  // Read in pieces of 4095 bytes, the rest of this line would look like a
  // line of its own with an empty device.
  const std::string device(5000, 'd');
  const std::string options(6000, 'o');
  Table table(device + " /mnt/long tmpfs " + options + " 0 0\n" + "short /mnt/next ext2 rw 0 0\n");
  EXPECT_EQ(device, table.lookup("/mnt/long", kDevice));
  EXPECT_EQ("tmpfs", table.lookup("/mnt/long", kType));
  EXPECT_EQ("ext2", table.lookup("/mnt/next", kType));
}

}  // namespace
