// misc_log.h - internals of the installation log, exposed for the tests, and
// what the runners and the finish screens need of it.
#ifndef CVN_MISC_LOG_H
#define CVN_MISC_LOG_H

#include <cstddef>
#include <ctime>
#include <string>

/// Writes local time `t` as "%Y-%m-%dT%T%z" (2012-03-05T14:07:09+0100) into
/// `buf` of `len` bytes, NUL-terminated; returns the length, 0 when it does
/// not fit (buf then holds an empty text).
std::size_t format_log_stamp(std::time_t t, char *buf, std::size_t len);
/// The current local time in the stamp format.
void get_date(char *buf, std::size_t len);

/// Appends a newline to the log file when its last byte is not one, so that
/// the next entry starts a line of its own after text that a command wrote
/// without a final newline.  Creates nothing.
void end_open_log_line();

/// The translated notice that the log could not be written, with its path
/// and the reason; "" while every entry was written.  The first failure of a
/// run composes it and says it once on standard error: at once in an
/// unattended run outside the text UI, otherwise (the screens are up, or are
/// still to come) when the program ends or a stop signal ends it.  The
/// finish screens show it too.  A process that is not root's says nothing.
std::string log_failure_notice();
/// Says a notice that is still to be said now, on standard error.
void say_log_failure_notice();
/// Forgets the failure, as if the log had always been written (for tests).
void reset_log_failure_notice();

#endif  // CVN_MISC_LOG_H
