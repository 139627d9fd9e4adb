// newt_format.h - printf-style formatting into a heap text that grows in
// steps of 1000 bytes until the whole text fits.
#ifndef CVN_NEWT_FORMAT_H
#define CVN_NEWT_FORMAT_H

#include <cstdarg>
#include <string>

/// The formatted text, never cut: formatted into 1000 bytes first, then into
/// 2000, 3000, ... until it fits with its NUL.
std::string format_growing(const char *format, va_list args);

/// The same with the arguments given directly.
std::string format_text(const char *format, ...);

#endif  // CVN_NEWT_FORMAT_H
