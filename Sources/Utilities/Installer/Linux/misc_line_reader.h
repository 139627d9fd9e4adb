// misc_line_reader.h - splits a command's output into the lines of the
// progress protocol.
#ifndef CVN_MISC_LINE_READER_H
#define CVN_MISC_LINE_READER_H

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <span>

/// Reads a stream (a file descriptor, or any source of bytes) in the pieces
/// fgets with a buffer of 4096 bytes gives: a line up to and including its
/// newline, at most 4095 bytes of it (the rest of a longer line follows as
/// further pieces), and the last bytes before the end.  It finds the line ends in a large buffer of its own, so
/// a line that is skipped is never copied.
class LineReader {
 public:
  /// The longest piece: what fgets reads into 4096 bytes.
  static constexpr std::size_t kMaxPiece = 4095;

  /// Reads up to `size` bytes into `data`: the count, 0 at the end, -1 on
  /// an error (taken as the end).
  using Source = std::function<ssize_t(char *data, std::size_t size)>;

  /// Reads the descriptor `fd` with read(2), repeating interrupted calls.
  explicit LineReader(int fd);
  /// Reads from `source`.
  explicit LineReader(Source source);

  /// The next piece, valid until the next call; its bytes may be changed in
  /// place.  Empty at the end of the stream or after a read error.
  std::span<char> next();

 private:
  /// Moves the bytes kept to the front and reads more after them; at the
  /// end of the stream or on an error, marks the reader ended.
  void fill();

  Source source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;  // first byte not yet handed out
  std::size_t end_ = 0;    // end of the bytes read
  bool ended_ = false;
};

#endif  // CVN_MISC_LINE_READER_H
