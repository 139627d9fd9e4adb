// The progress line protocol: parsing of one line and the arithmetic of the
// bar and the capture buffer, kept apart from any drawing.
#include "misc_progress_line.h"

#include <cstdlib>
#include <cstring>

int progress_line_percent(const char *line) {
  // Only bytes 1 to 3 count: they are copied out and cut after the third.
  char field[4] = {};
  if (line[0] != '\0')
    for (int i = 1; i <= 3 && line[i] != '\0'; ++i) field[i - 1] = line[i];
  // strtol with base 0 reads exactly what "%i" reads, and gives 0 when
  // nothing can be read.
  return static_cast<int>(std::strtol(field, nullptr, 0));
}

std::string_view progress_line_message(const char *line, std::size_t length) {
  if (length <= 7) return {};
  return {line + 7, length - 7};
}

int overall_percent(int percent, int num_parts, int part) {
  if (num_parts <= 1) return percent;
  return static_cast<int>((static_cast<long long>(part) * 100 + percent) / num_parts);
}

CaptureBuffer::CaptureBuffer(char *buffer, int size)
    : position_(buffer),
      remaining_(buffer != nullptr && size > 0 ? static_cast<std::size_t>(size) : 0) {}

void CaptureBuffer::take(const char *line, std::size_t length) {
  if (remaining_ == 0) return;
  const std::size_t n = length < remaining_ ? length : remaining_;
  std::memcpy(position_, line, n);
  position_ += n;
  remaining_ -= n;
  taken_ = true;
}

void CaptureBuffer::finish() {
  // Copying each line with strncpy bounded by the free space would NUL-fill
  // that space after every line; filling it once at the end leaves the same
  // buffer without touching the rest of it for every line.
  if (taken_ && remaining_ > 0) std::memset(position_, 0, remaining_);
  remaining_ = 0;
}
