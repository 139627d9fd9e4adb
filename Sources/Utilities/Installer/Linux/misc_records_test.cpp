/*
 * Checks the record helpers against real processes and files. It covers the text round trip and
 * rejected texts, stat parsing, and the liveness of the test process, a reaped child and altered
 * owners. It also covers whole writes and a symbolic link in a record's place.
 */
#include "misc_records.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "test_tempdir.h"

TEST(Records, TextRoundTripsAndMalformedTextIsRefused) {
  RecordOwner owner;
  owner.pid = 4242;
  owner.start = 987654;
  owner.boot = "0f1e-boot";
  const std::string text = record_text(owner, {{"levels", "4 4 1 7"}});
  EXPECT_EQ("pid 4242\nstart 987654\nboot 0f1e-boot\nlevels 4 4 1 7\n", text);

  RecordOwner read;
  std::map<std::string, std::string> fields;
  ASSERT_TRUE(parse_record(text, read, fields));
  EXPECT_EQ(4242, read.pid);
  EXPECT_EQ(987654u, read.start);
  EXPECT_EQ("0f1e-boot", read.boot);
  EXPECT_EQ("4 4 1 7", fields["levels"]);

  // Each bad text fails for one reason: no owner keys, no boot line, a non-numeric pid, a zero
  // pid, a signed start, a line without a blank, or a pid above 0x7fffffff.
  for (const char *bad : {"", "pid 1\nstart 2\n", "pid x\nstart 2\nboot b\n",
                          "pid 0\nstart 2\nboot b\n", "pid 1\nstart -2\nboot b\n",
                          "pid 1\nstart 2\nboot b\nnovalue\n", "pid 99999999999\nstart 2\nboot b\n"}) {
    EXPECT_FALSE(parse_record(bad, read, fields)) << bad;
  }
}

TEST(Records, StartTicksAfterACommandNameWithParentheses) {
  const struct {
    const char *stat;
    unsigned long long ticks;
  } cases[] = {
      {"12 (sh) S 1 12 12 0 -1 4194560 1 0 0 0 0 0 0 0 20 0 1 0 5555 1 2", 5555},
      {"12 (a) b) (c) S 1 12 12 0 -1 4194560 1 0 0 0 0 0 0 0 20 0 1 0 77 1 2", 77},
      {"12 (short) S 1 2", 0},
      {"no parenthesis", 0},
  };
  // The second case shows that the last ')' is the one used. The third has too few fields after it
  // to reach field 22.
  for (const auto &c : cases) EXPECT_EQ(c.ticks, stat_start_ticks(c.stat)) << c.stat;
}

// The caller is alive; a record of an ended process, or of another boot, is not.
TEST(Records, OwnerAliveOnlyForTheSameProcessAndBoot) {
  const RecordOwner self = current_record_owner();
  ASSERT_NE(0u, self.start);
  ASSERT_FALSE(self.boot.empty());
  EXPECT_TRUE(record_owner_alive(self));

  RecordOwner reused = self;
  reused.start += 1;  // the same id, taken by a later process
  EXPECT_FALSE(record_owner_alive(reused));
  RecordOwner other_boot = self;
  other_boot.boot = "another-boot";
  EXPECT_FALSE(record_owner_alive(other_boot));

  // waitpid reaps the child before the check, so its id no longer names a process and kill reports
  // ESRCH.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  RecordOwner ended = self;
  ended.pid = child;
  EXPECT_FALSE(record_owner_alive(ended));
}

TEST(Records, WrittenWholeNeverThroughALink) {
  TempDir dir;
  const std::string path = dir / "record";
  ASSERT_EQ(0, write_record_file(path.c_str(), "one\n"));
  ASSERT_EQ(0, write_record_file(path.c_str(), "two\n"));
  std::string text;
  ASSERT_EQ(0, read_record_file(path.c_str(), text));
  EXPECT_EQ("two\n", text);
  struct stat st {};
  ASSERT_EQ(0, stat(path.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));

  // A link in the record's place is replaced, its target never written.
  const std::string victim = dir.write("victim", "precious\n");
  const std::string linked = dir / "linked";
  symlink(victim.c_str(), linked.c_str());
  // read_record_file refuses the link through O_NOFOLLOW. write_record_file renames its new file
  // over the link itself, so the victim keeps its contents.
  EXPECT_EQ(-1, read_record_file(linked.c_str(), text));
  ASSERT_EQ(0, write_record_file(linked.c_str(), "record\n"));
  EXPECT_EQ("precious\n", TempDir::read(victim));
}
