// The installation log: one time-stamped entry per call, appended to the
// file named by log_path.  The file is opened and closed for every entry so
// that the backend and the scripts, which append to the same file, interleave
// with the installer in time order, and a file removed during the run is
// created anew by the next entry.
#include "misc_log.h"

#include <cstdarg>
#include <cstdio>

#include "misc.h"

std::size_t format_log_stamp(std::time_t t, char *buf, std::size_t len) {
  if (len == 0) return 0;
  buf[0] = '\0';
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr) return 0;
  const std::size_t n = std::strftime(buf, len, "%Y-%m-%dT%T%z", &local);
  if (n == 0) buf[0] = '\0';  // strftime leaves the buffer undefined when it does not fit
  return n;
}

void get_date(char *buf, std::size_t len) { format_log_stamp(std::time(nullptr), buf, len); }

void write_log(const char *format, ...) {
  if (log_path == nullptr) return;
  FILE *file = std::fopen(log_path, "a");
  if (file == nullptr) return;
  char stamp[64];
  get_date(stamp, sizeof stamp);
  std::fprintf(file, "%s: ", stamp);
  va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
  std::fflush(file);
  std::fclose(file);
}
