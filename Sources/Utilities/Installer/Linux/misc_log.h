// misc_log.h - internals of the installation log, exposed for the tests.
#ifndef CVN_MISC_LOG_H
#define CVN_MISC_LOG_H

#include <cstddef>
#include <ctime>

/// Writes local time `t` as "%Y-%m-%dT%T%z" (2012-03-05T14:07:09+0100) into
/// `buf` of `len` bytes, NUL-terminated; returns the length, 0 when it does
/// not fit (buf then holds an empty text).
std::size_t format_log_stamp(std::time_t t, char *buf, std::size_t len);
/// The current local time in the stamp format.
void get_date(char *buf, std::size_t len);

#endif  // CVN_MISC_LOG_H
