#include "newt_format.h"

#include <cstdio>
#include <vector>

std::string format_growing(const char *format, va_list args) {
  // The first attempt tells the length, so the second one goes straight to
  // the first multiple of 1000 bytes that holds the text and its NUL.
  std::size_t size = 1000;
  for (;;) {
    std::vector<char> buffer(size);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer.data(), size, format, copy);
    va_end(copy);
    if (n < 0) return std::string(format);  // an invalid format: show it as it is
    const std::size_t needed = static_cast<std::size_t>(n) + 1;
    if (needed <= size) return std::string(buffer.data(), static_cast<std::size_t>(n));
    size = (needed + 999) / 1000 * 1000;
  }
}

std::string format_text(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_growing(format, args);
  va_end(args);
  return text;
}
