// newt_console.h - internals of the console level service, exposed for tests.
#ifndef CVN_NEWT_CONSOLE_H
#define CVN_NEWT_CONSOLE_H

#include <string>

/// The kernel's printk setting: console log level, default message log level,
/// minimum console log level, default console log level.
inline constexpr const char *kPrintkPath = "/proc/sys/kernel/printk";

/// Reads the four printk values from `path` into `levels`; 0 on success,
/// -1 when the file cannot be read or does not hold four integers.
int read_console_levels(const char *path, int levels[4]);
/// The four values as the printk file takes them: "4 4 1 7\n".
std::string console_levels_text(const int levels[4]);
/// Writes the four values to `path`; 0 on success, -1 on failure.
int write_console_levels(const char *path, const int levels[4]);
/// The console log level while the text UI runs: the larger of 3 and the
/// minimum console log level.
int lowered_console_level(const int levels[4]);

/// Where setup_console_level records the levels before it lowers them, so
/// that a run killed before it could put them back is mended by the next
/// one; "" (the default): no record.  The file's directory must be one that
/// only root can change.
void set_console_record_path(const std::string &path);
/// The record of `path` left by a run that is no longer alive: its levels are
/// written back to `printk_path` and the record removed, both logged.  A
/// record of a live run stays; one from before the last boot, whose levels
/// the boot has reset, is removed.  1 when levels were put back, else 0.
int recover_console_level(const char *path, const char *printk_path);

#endif  // CVN_NEWT_CONSOLE_H
