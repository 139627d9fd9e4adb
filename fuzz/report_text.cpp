// Fuzz target: a report file as the dependency dialog reads it (lines
// trimmed, empty lines folded away), and a package name fitted to the
// progress window's column.
//
// Input: byte 0 sets the column width (0 to 255); the rest is the report
// and, as it stands, the name.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "fuzz_check.h"
#include "misc.h"
#include "misc_package_percent.h"
#include "misc_report_text.h"

namespace {

// What readTrimmedLines must give, computed another way: each line (a
// newline ends one) without its leading blanks and tabs, then a newline.
std::string expected_trimmed(const std::string &report) {
  std::string text;
  std::size_t start = 0;
  while (start < report.size()) {
    std::size_t end = report.find('\n', start);
    end = end == std::string::npos ? report.size() : end + 1;
    std::size_t first = start;
    while (first < end && (report[first] == ' ' || report[first] == '\t')) ++first;
    text.append(report, first, end - first);
    text += '\n';
    start = end;
  }
  return text;
}

// Display columns of `text` as fit_to_columns counts them.
int columns_of(const std::string &text) {
  std::mbstate_t state{};
  int columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    wchar_t wc = 0;
    std::size_t n = std::mbrtowc(&wc, text.data() + at, text.size() - at, &state);
    int width = 1;
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0) {
      n = 1;
      state = std::mbstate_t{};
    } else if ((width = ::wcwidth(wc)) < 0) {
      width = 1;
    }
    columns += width;
    at += n;
  }
  return columns;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 1) return 0;
  static const bool utf8 = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
  (void)utf8;
  const int columns = data[0];
  const std::string report(reinterpret_cast<const char *>(data + 1), size - 1);

  std::FILE *file = std::tmpfile();
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(std::fwrite(report.data(), 1, report.size(), file) == report.size());
  char *trimmed = readTrimmedLines(file);
  std::fclose(file);
  FUZZ_CHECK(trimmed != nullptr);
  std::string text(trimmed);
  std::free(trimmed);
  // A NUL in the report ends the text as C reads it; compare up to it.
  const std::string expected = expected_trimmed(report);
  FUZZ_CHECK(text == expected.substr(0, std::strlen(expected.c_str())));

  std::string folded = text;
  fold_blank_lines(folded);
  FUZZ_CHECK(folded.size() == text.size());
  FUZZ_CHECK(folded.find("\n\n") == std::string::npos);

  // The name fills its column exactly unless its last character is too
  // wide for what is left, and is a start of the name followed by blanks.
  const std::string name(report.c_str());
  const std::string fitted = fit_to_columns(name.c_str(), columns);
  FUZZ_CHECK(columns_of(fitted) <= columns);
  FUZZ_CHECK(columns_of(fitted) >= columns - 1);
  std::size_t kept = fitted.find_last_not_of(' ');
  kept = kept == std::string::npos ? 0 : kept + 1;
  FUZZ_CHECK(name.compare(0, kept, fitted, 0, kept) == 0);
  return 0;
}
