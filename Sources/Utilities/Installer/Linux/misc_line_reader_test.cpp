/*
 * Checks that LineReader cuts a stream into exactly the pieces fgets gives with 4096 bytes.
 * read_pieces feeds the input through a pipe from a second thread in cycled chunk sizes, so line
 * ends and the 4095-byte limit fall anywhere against read boundaries; fgets_pieces builds the
 * expected list through fmemopen. A second test covers NUL bytes, which fgets_pieces cannot
 * compare.
 */
#include "misc_line_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

// Every piece of `input`, written into a pipe in chunks of the given sizes
// (cycled) by a second thread, so that lines arrive split at any byte.
Pieces read_pieces(const std::string &input, std::vector<std::size_t> chunks = {65536}) {
  int fds[2];
  // The one-piece result matches no expected list, so a failed pipe fails the test instead of
  // hanging it.
  if (pipe(fds) != 0) return {"pipe failed"};
  // Writing on a thread of its own keeps a pipe that is full from blocking the writer before the
  // reader drains it.
  std::thread writer([&] {
    std::size_t done = 0;
    for (std::size_t i = 0; done < input.size(); ++i) {
      const std::size_t n = std::min(chunks[i % chunks.size()], input.size() - done);
      if (write(fds[1], input.data() + done, n) != static_cast<ssize_t>(n)) break;
      done += n;
    }
    // Closing the write end makes read return 0, so the reader's next() ends with an empty piece;
    // a failed write breaks to here too, so the loop below still ends.
    close(fds[1]);
  });
  Pieces pieces;
  LineReader reader(fds[0]);
  for (auto piece = reader.next(); !piece.empty(); piece = reader.next())
    pieces.emplace_back(piece.data(), piece.size());
  writer.join();
  close(fds[0]);
  return pieces;
}

// The pieces fgets gives with a buffer of 4096 bytes, for text without NULs.
Pieces fgets_pieces(std::string input) {
  Pieces pieces;
  if (input.empty()) return pieces;
  FILE *in = fmemopen(input.data(), input.size(), "r");
  char line[4096];
  while (std::fgets(line, sizeof line, in) != nullptr) pieces.emplace_back(line);
  std::fclose(in);
  return pieces;
}

TEST(LineReader, PiecesAreThoseOfFgetsWith4096Bytes) {
  std::string many;
  for (int i = 0; i < 3000; ++i)
    many += std::string(static_cast<std::size_t>(i * 37 % 9000), 'm') + "\n";
  const struct {
    const char *name;
    std::string input;
  } cases[] = {
      {"empty", ""},
      {"lines, last without newline", "abc\ndef\n\nlast"},
      {"5000-byte line", std::string(4999, 'x') + "\n"},
      {"line of 4095 bytes and its newline", std::string(4095, 'x') + "\nnext\n"},
      {"line of 4094 bytes and its newline", std::string(4094, 'x') + "\n"},
      {"line of 8190 bytes, no newline", std::string(8190, 'y')},
      {"many lines of all lengths", many},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Pieces expected = fgets_pieces(c.input);
    EXPECT_EQ(expected, read_pieces(c.input));
    // These sizes put read boundaries on both sides of 4095, so the reader must refill in the
    // middle of a line.
    EXPECT_EQ(expected, read_pieces(c.input, {1, 7, 4095, 4096, 5000, 13}));
  }
}

TEST(LineReader, NulBytesStayInsideTheirPiece) {
  const std::string input("a\0b\nc\0\n", 7);
  EXPECT_EQ((Pieces{std::string("a\0b\n", 4), std::string("c\0\n", 3)}), read_pieces(input, {2}));
}

}  // namespace
