// Fuzz target: one line of the backend's output as the progress runner
// parses it, and where the bar of a run of several stands.
//
// The input is the line; its last byte also picks the number of runs and
// the run for the bar arithmetic.
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "misc_progress_line.h"

namespace {

// What scanf's "%i" reads from bytes 1 to 3, 0 when it reads nothing: the
// protocol as backend authors are told it.
int scanf_percent(std::string_view line) {
  const std::string field(line.substr(1, 3));  // cut at a NUL by sscanf itself
  int value = 0;
  return std::sscanf(field.c_str(), "%i", &value) == 1 ? value : 0;
}

void check_line(std::string_view line) {
  FUZZ_CHECK(is_progress_line(line) == (!line.empty() && line[0] == '['));

  const int percent = progress_line_percent(line);
  FUZZ_CHECK(percent >= -99 && percent <= 999);  // three bytes: "-99" to "999"
  if (!line.empty()) FUZZ_CHECK(percent == scanf_percent(line));
  FUZZ_CHECK(percent == progress_line_percent(line.substr(0, 4)));  // later bytes do not count

  const std::string_view message = progress_line_message(line);
  if (line.size() > 7) {
    FUZZ_CHECK(message.data() == line.data() + 7);
    FUZZ_CHECK(message.size() == line.size() - 7);
  } else {
    FUZZ_CHECK(message.empty());
  }
}

void check_bar(int percent, int num_parts, int part) {
  const int overall = overall_percent(percent, num_parts, part);
  if (num_parts <= 1) {
    FUZZ_CHECK(overall == percent);
    return;
  }
  if (percent < 0 || percent > 100 || part < 0 || part >= num_parts) return;  // passed on as is
  // Run `part` fills its share of the bar, without gaps or steps back.
  FUZZ_CHECK(overall >= part * 100 / num_parts);
  FUZZ_CHECK(overall <= (part + 1) * 100 / num_parts);
  if (percent < 100) FUZZ_CHECK(overall <= overall_percent(percent + 1, num_parts, part));
  if (percent == 100 && part + 1 < num_parts)
    FUZZ_CHECK(overall == overall_percent(0, num_parts, part + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char *>(data), size);
  check_line(line);
  // The runner's lines end at their first NUL.
  line = line.substr(0, line.find('\0'));
  check_line(line);

  const unsigned pick = size > 0 ? data[size - 1] : 0;
  const int num_parts = 1 + static_cast<int>(pick % 4);
  const int part = static_cast<int>(pick / 4) % num_parts;
  check_bar(progress_line_percent(line), num_parts, part);
  check_bar(static_cast<int>(pick % 101), num_parts, part);
  return 0;
}
