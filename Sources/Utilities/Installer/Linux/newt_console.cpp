// The kernel console message level while the text UI is up, and the orderly
// exit.  The level is reached through /proc/sys/kernel/printk: the sysctl
// system call is gone from current kernels and C libraries, and the file
// holds the same four values in the same order.
#include "newt_console.h"

#include <newt.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "instnewt.h"
#include "misc.h"
#include "misc_signals.h"
#include "newt_terminal.h"

namespace {
// The setting as it was before setup_console_level, valid once
// `console_levels_saved` is set.  The flag, not the first value, tells
// whether anything was saved: a console level of 0 is a setting like any
// other and is put back too.
int console_levels[4] = {0, 0, 0, 0};
bool console_levels_saved = false;
}  // namespace

int read_console_levels(const char *path, int levels[4]) {
  FILE *file = std::fopen(path, "r");
  if (file == nullptr) return -1;
  int values[4];
  const int n = std::fscanf(file, "%d %d %d %d", &values[0], &values[1], &values[2], &values[3]);
  std::fclose(file);
  if (n != 4) return -1;
  std::copy(values, values + 4, levels);
  return 0;
}

std::string console_levels_text(const int levels[4]) {
  return std::to_string(levels[0]) + ' ' + std::to_string(levels[1]) + ' ' +
         std::to_string(levels[2]) + ' ' + std::to_string(levels[3]) + '\n';
}

int write_console_levels(const char *path, const int levels[4]) {
  FILE *file = std::fopen(path, "w");
  if (file == nullptr) return -1;
  std::fputs(console_levels_text(levels).c_str(), file);
  const bool failed = std::fflush(file) != 0;
  return (std::fclose(file) != 0 || failed) ? -1 : 0;
}

int lowered_console_level(const int levels[4]) { return std::max(3, levels[2]); }

void setup_console_level(void) {
  int current[4];
  if (read_console_levels(kPrintkPath, current) != 0) {
    write_log("Failed to setup console printk level.\n");
    return;
  }
  // Saved, and known to the stop signals' handler, before it is lowered.
  std::copy(current, current + 4, console_levels);
  console_levels_saved = true;
  track_console_levels(console_levels);
  int lowered[4] = {lowered_console_level(current), current[1], current[2], current[3]};
  write_console_levels(kPrintkPath, lowered);  // a refused write is not reported
}

void restore_console_level(void) {
  if (!console_levels_saved) return;
  write_console_levels(kPrintkPath, console_levels);
  forget_console_levels();
}

void insExit(int errcode) {
  if (innewt) {
    end_text_ui();
    restore_console_level();
  }
  write_log("Exiting with code %d\n", errcode);
  std::exit(errcode);
}
