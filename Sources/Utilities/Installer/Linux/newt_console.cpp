// The kernel console message level while the text UI is up, and the orderly
// exit.  The level is reached through /proc/sys/kernel/printk: the sysctl
// system call is gone from current kernels and C libraries, and the file
// holds the same four values in the same order.
#include "newt_console.h"

#include <newt.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "instnewt.h"
#include "misc.h"
#include "misc_records.h"
#include "misc_signals.h"
#include "newt_terminal.h"

namespace {
// The setting as it was before setup_console_level, valid once
// `console_levels_saved` is set.  The flag, not the first value, tells
// whether anything was saved: a console level of 0 is a setting like any
// other and is put back too.
int console_levels[4] = {0, 0, 0, 0};
bool console_levels_saved = false;
std::string record_path;

// The levels of a record's "levels" field.
bool parse_levels(const std::string &text, int levels[4]) {
  int values[4];
  char rest = 0;
  if (std::sscanf(text.c_str(), "%d %d %d %d %c", &values[0], &values[1], &values[2], &values[3],
                  &rest) != 4)
    return false;
  std::copy(values, values + 4, levels);
  return true;
}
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
  // Recorded where a later run finds it, should this one be killed before it
  // puts the level back; without the record the level is left as it is.
  if (!record_path.empty()) {
    std::string levels = console_levels_text(current);
    levels.pop_back();  // the newline
    if (write_record_file(record_path.c_str(),
                          record_text(current_record_owner(), {{"levels", levels}})) != 0) {
      write_log("Console printk level not lowered: cannot record it in %s: %s\n",
                record_path.c_str(), std::strerror(errno));
      return;
    }
  }
  // Saved, and known to the stop signals' handler, before it is lowered.
  std::copy(current, current + 4, console_levels);
  console_levels_saved = true;
  track_console_levels(console_levels);
  if (!record_path.empty()) track_state_file(record_path.c_str());
  int lowered[4] = {lowered_console_level(current), current[1], current[2], current[3]};
  write_console_levels(kPrintkPath, lowered);  // a refused write is not reported
}

void restore_console_level(void) {
  if (!console_levels_saved) return;
  write_console_levels(kPrintkPath, console_levels);
  forget_console_levels();
  console_levels_saved = false;
  if (!record_path.empty()) {
    unlink(record_path.c_str());
    forget_state_file(record_path.c_str());
  }
}

void set_console_record_path(const std::string &path) { record_path = path; }

int recover_console_level(const char *path, const char *printk_path) {
  std::string text;
  if (read_record_file(path, text) != 0) return 0;
  RecordOwner owner;
  std::map<std::string, std::string> fields;
  int levels[4];
  if (!parse_record(text, owner, fields) || fields.count("levels") == 0 ||
      !parse_levels(fields["levels"], levels)) {
    write_log("Removed a damaged console level record %s\n", path);
    unlink(path);
    return 0;
  }
  if (record_owner_alive(owner)) return 0;
  if (owner.boot != current_boot_id()) {
    write_log("Removed the console level record of process %ld from before the last boot\n",
              owner.pid);
    unlink(path);
    return 0;
  }
  if (write_console_levels(printk_path, levels) != 0) {
    write_log("Cannot put back the console printk level %s left lowered by process %ld: %s\n",
              fields["levels"].c_str(), owner.pid, std::strerror(errno));
    return 0;
  }
  write_log("Console printk level put back to %s: process %ld lowered it and ended without "
            "restoring it\n",
            fields["levels"].c_str(), owner.pid);
  unlink(path);
  return 1;
}

void insExit(int errcode) {
  if (innewt) {
    end_text_ui();
    restore_console_level();
  }
  write_log("Exiting with code %d\n", errcode);
  std::exit(errcode);
}
