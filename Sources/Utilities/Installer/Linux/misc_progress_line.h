// misc_progress_line.h - the progress line protocol of the backend, as pure
// functions: what one line of output says, where the bar of a run of several
// stands, and the raw copy of the output into the caller's buffer.
#ifndef CVN_MISC_PROGRESS_LINE_H
#define CVN_MISC_PROGRESS_LINE_H

#include <cstddef>
#include <string_view>

/// Lines are read into a buffer of this size: a line longer than 4095 bytes
/// comes in pieces, each taken as a line of its own.
inline constexpr std::size_t kProgressLineSize = 4096;

/// True when `line` is a progress line: its first byte is "[".
inline bool is_progress_line(const char *line) { return line[0] == '['; }

/// The run's own percentage from bytes 1 to 3 of a progress line, read like
/// scanf's "%i" (blanks skipped, a sign, then decimal, octal after a leading
/// 0, hexadecimal after 0x); 0 when no number can be read.
int progress_line_percent(const char *line);

/// The message of a progress line of `length` bytes: its text from byte 7
/// on; empty when the line is shorter.
std::string_view progress_line_message(const char *line, std::size_t length);

/// The percentage of the whole operation when run `part` (from 0) of
/// `num_parts` runs has reached `percent` of its own work: each run fills an
/// equal share of the bar.  Integer division truncating toward zero; nothing
/// is clamped.
int overall_percent(int percent, int num_parts, int part);

/// The caller's capture buffer: the raw output, line after line, until the
/// buffer is full.  No NUL is added after a line that fills it; once any line
/// has been taken, finish() fills the rest with NUL bytes.  A buffer that got
/// no line is never written.
class CaptureBuffer {
 public:
  /// `buffer` may be nullptr; a size below 0 counts as 0.
  CaptureBuffer(char *buffer, int size);

  /// Copies as much of `line` (`length` bytes, no NUL inside) as fits.
  void take(const char *line, std::size_t length);
  /// NUL-fills what no line has covered, if any line was taken.
  void finish();
  /// Bytes of the buffer still free.
  std::size_t remaining() const { return remaining_; }

 private:
  char *position_;
  std::size_t remaining_;
  bool taken_ = false;
};

#endif  // CVN_MISC_PROGRESS_LINE_H
