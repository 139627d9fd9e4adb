/*
 * Checks backend_command's layout: the slot order with the blanks of empty slots kept, the quoting
 * of the log path, and the cut at 4095 bytes.
 */
#include "cvninstall_backend_command.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BackendCommand, SlotsInOrderWithTheirBlanksKept) {
  const char *head =
      "./installer-cli --verbose --logfile=/var/log/corvane-mc-install.log --progress "
      "--define=\"kversion=$(uname -r)\" ";
  // Each tail starts right after the blank that follows the define. Four empty slots give four
  // blanks before `-i`. `--force` fills one slot, leaving three blanks.
  const struct {
    const char *components;
    int force;
    const char *options, *manifest, *tail;
  } cases[] = {
      {"", 0, "-i", "Manifest", "    -i Manifest 2>&1"},
      {"", 1, "-i", "Manifest", "   --force -i Manifest 2>&1"},
      {"", 0, "-e --skip-sections config", "/usr/share/corvane-management-console/Manifest",
       "    -e --skip-sections config /usr/share/corvane-management-console/Manifest 2>&1"},
      {"a,b", 0, "-i", "Manifest", "-s a,b   -i Manifest 2>&1"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(std::string(head) + c.tail,
              backend_command("/var/log/corvane-mc-install.log", c.components, c.force, c.options,
                              c.manifest));
}

// The blank would split the path into two shell words, so shell_word wraps it in single quotes.
TEST(BackendCommand, LogPathWithBlankStaysOneWord) {
  const std::string cmd = backend_command("/tmp/my logs/x.log", "", 0, "-i", "Manifest");
  EXPECT_NE(std::string::npos, cmd.find("--logfile='/tmp/my logs/x.log' --progress"));
}

// The path holds 5001 bytes, so snprintf keeps 4095 of them plus the terminating null. The string
// stops at that null.
TEST(BackendCommand, CutAt4095Bytes) {
  const std::string long_path = "/" + std::string(5000, 'l');
  EXPECT_EQ(4095u, backend_command(long_path.c_str(), "", 0, "-i", "Manifest").size());
}

}  // namespace
