// Fuzz target: a command's output split by the line reader as it arrives
// through a pipe in writes of any size, and the caller's capture buffer
// filled from the pieces as the progress runner fills it.
//
// Input: byte 0 sets the size of each write (1 to 256 bytes), byte 1 how
// often the rest is repeated (1 to 64 times, so that a short input makes
// lines longer than a piece), bytes 2 and 3 the capture buffer's size (0
// to 65535); the rest is the output.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "fuzz_check.h"
#include "misc_line_reader.h"
#include "misc_progress_line.h"

namespace {

// Writes `output` into `fd` in writes of `chunk` bytes, then closes it.
void write_all(int fd, const std::string &output, std::size_t chunk) {
  std::size_t done = 0;
  while (done < output.size()) {
    const std::size_t n = std::min(chunk, output.size() - done);
    const ssize_t written = write(fd, output.data() + done, n);
    if (written < 0 && errno == EINTR) continue;
    FUZZ_CHECK(written > 0);
    done += static_cast<std::size_t>(written);
  }
  close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 4) return 0;
  const std::size_t chunk = 1 + static_cast<std::size_t>(data[0]);
  const std::size_t repeat = 1 + static_cast<std::size_t>(data[1] % 64);
  const int capture_size = data[2] << 8 | data[3];
  const std::string unit(reinterpret_cast<const char *>(data + 4), size - 4);
  std::string output;
  for (std::size_t i = 0; i < repeat; ++i) output += unit;

  int fds[2];
  FUZZ_CHECK(pipe(fds) == 0);
  std::thread writer(write_all, fds[1], std::cref(output), chunk);

  // A buffer of exactly the given size, so that a write past it is seen.
  std::unique_ptr<char[]> capture_block(capture_size > 0 ? new char[capture_size] : nullptr);
  if (capture_size > 0) std::memset(capture_block.get(), 'U', capture_size);
  CaptureBuffer capture(capture_block.get(), capture_size);

  std::string joined;
  bool ended_short = false;  // a piece that is neither a whole line nor a full piece came
  {
    LineReader reader(fds[0]);
    for (;;) {
      const auto piece = reader.next();
      if (piece.empty()) break;
      // Only the last piece may end without a newline and be shorter than a
      // full piece; a newline ends a piece.
      FUZZ_CHECK(!ended_short);
      FUZZ_CHECK(piece.size() <= LineReader::kMaxPiece);
      FUZZ_CHECK(std::memchr(piece.data(), '\n', piece.size() - 1) == nullptr);
      if (piece.back() != '\n' && piece.size() < LineReader::kMaxPiece) ended_short = true;
      joined.append(piece.data(), piece.size());
      capture.take(piece.data(), piece.size());
    }
    capture.finish();
  }
  writer.join();
  close(fds[0]);

  FUZZ_CHECK(joined == output);  // nothing lost, added or reordered

  // The buffer holds the start of the output and NULs after it; a buffer
  // that got no line is left as it was.
  const std::size_t cap = static_cast<std::size_t>(capture_size);
  const std::size_t copied = std::min(cap, output.size());
  FUZZ_CHECK(capture.remaining() == 0);
  if (copied > 0) FUZZ_CHECK(std::memcmp(capture_block.get(), output.data(), copied) == 0);
  const char fill = output.empty() ? 'U' : '\0';
  for (std::size_t i = copied; i < cap; ++i) FUZZ_CHECK(capture_block[i] == fill);
  return 0;
}
