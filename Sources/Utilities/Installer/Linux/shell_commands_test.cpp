/*
 * Checks the exact texts the command builders return, first for ordinary paths and then for paths
 * that must be quoted.
 */
#include "shell_commands.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Whole strings are compared, so any change in spacing, including the doubled blanks some texts
// carry, fails here.
TEST(ShellCommands, OrdinaryPathsGiveTheFixedTextsExactly) {
  const struct {
    std::string got, want;
  } cases[] = {
      {untar_command("/cd/pkgs.tgz", "/opt/x"), "cd /opt/x; tar -zxf  /cd/pkgs.tgz 2>/dev/null"},
      {copy_file_command("/a/b.conf", "/etc/b.conf"), "/bin/cp -f /a/b.conf /etc/b.conf"},
      {makedir_command("/opt/x/y"), "mkdir -p /opt/x/y"},
      {removedir_command("/opt/x"), "/bin/rm -rf /opt/x"},
      {remove_directory_command("/opt/x"), "/bin/rm -rf  /opt/x"},
      {copy_into_command("lib/a.so", "/opt/lib"), "/bin/cp lib/a.so  /opt/lib"},
      {umount_command("umount -l", "/media/cdrom0"), "umount -l /media/cdrom0 > /dev/null 2>&1"},
  };
  for (const auto &c : cases) EXPECT_EQ(c.want, c.got);
}

// Traced through shell_path: "-x" gains "./" and stays plain, "it's" becomes 'it'\''s' (close,
// escaped quote, reopen), and "*" is quoted so no glob expands.
TEST(ShellCommands, OtherPathsBecomeOneQuotedWord) {
  const struct {
    std::string got, want;
  } cases[] = {
      {untar_command("a b.tgz", "-x"), "cd ./-x; tar -zxf  'a b.tgz' 2>/dev/null"},
      {copy_file_command("$(id)", "it's"), "/bin/cp -f '$(id)' 'it'\\''s'"},
      {removedir_command("x; rm -rf /"), "/bin/rm -rf 'x; rm -rf /'"},
      {removedir_command("*"), "/bin/rm -rf '*'"},
      {umount_command("umount", "/mnt/my cd"), "umount '/mnt/my cd' > /dev/null 2>&1"},
  };
  for (const auto &c : cases) EXPECT_EQ(c.want, c.got);
}

}  // namespace
