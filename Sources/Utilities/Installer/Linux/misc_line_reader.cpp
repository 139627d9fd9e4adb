#include "misc_line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {
// The buffer holds many lines; a piece never needs more than kMaxPiece bytes
// of it, so a partial line moved to the front always leaves room to read.
constexpr std::size_t kBufferSize = 64 * 1024;
}  // namespace

LineReader::LineReader(int fd)
    : LineReader([fd](char *data, std::size_t size) {
        for (;;) {
          const ssize_t n = ::read(fd, data, size);
          if (n >= 0 || errno != EINTR) return n;
        }
      }) {}

LineReader::LineReader(Source source)
    : source_(std::move(source)), buffer_(std::make_unique<char[]>(kBufferSize)) {}

void LineReader::fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  const ssize_t n = source_(buffer_.get() + end_, kBufferSize - end_);
  if (n > 0)
    end_ += static_cast<std::size_t>(n);
  else
    ended_ = true;  // the end of the output, or an error taken as its end
}

std::span<char> LineReader::next() {
  for (;;) {
    char *start = buffer_.get() + begin_;
    const std::size_t available = end_ - begin_;
    const std::size_t window = available < kMaxPiece ? available : kMaxPiece;
    const void *newline = std::memchr(start, '\n', window);
    std::size_t length = 0;
    if (newline != nullptr)
      length = static_cast<std::size_t>(static_cast<const char *>(newline) - start) + 1;
    else if (available >= kMaxPiece)
      length = kMaxPiece;
    else if (ended_)
      length = available;  // the last bytes, or nothing at the end
    else {
      fill();  // may move the kept bytes to the front: start again
      continue;
    }
    begin_ += length;
    return {start, length};
  }
}
