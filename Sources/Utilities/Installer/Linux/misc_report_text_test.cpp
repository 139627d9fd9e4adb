#include "misc_report_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "misc.h"

namespace {

// The report `content` in a stream positioned at its end, as a caller
// leaves it after a command wrote it.
std::string read_trimmed(const std::string &content) {
  std::FILE *file = std::tmpfile();
  std::fwrite(content.data(), 1, content.size(), file);
  char *text = readTrimmedLines(file);
  std::fclose(file);
  std::string result = text ? text : "(null)";
  std::free(text);
  return result;
}

TEST(ReportText, TrimmedAndFolded) {
  struct Case {
    const char *what;
    const char *report;
    const char *trimmed;  // readTrimmedLines
    const char *folded;   // what the dialog shows
  } const cases[] = {
      {"leading blanks and tabs go", "  a\n\tb\n", "a\n\nb\n\n", "a \nb \n"},
      {"last line without a newline", "a\nb", "a\n\nb\n", "a \nb\n"},
      {"an empty line leaves no row", "a\n\nb\n", "a\n\n\n\nb\n\n", "a   \nb \n"},
      {"a line of blanks leaves no row", "a\n \t \nb\n", "a\n\n\n\nb\n\n", "a   \nb \n"},
      {"trailing blanks stay", "a  \n", "a  \n\n", "a   \n"},
      {"a carriage return is not a blank", "\ra\r\n", "\ra\r\n\n", "\ra\r \n"},
      {"empty report", "", "", ""},
  };
  for (const Case &c : cases) {
    const std::string trimmed = read_trimmed(c.report);
    EXPECT_EQ(c.trimmed, trimmed) << c.what;
    std::string folded = trimmed;
    fold_blank_lines(folded);
    EXPECT_EQ(c.folded, folded) << c.what;
  }
}

TEST(ReportText, LongReportIsReadWhole) {
  // Well beyond the first 4,096 bytes, in lines longer than that too.
  std::string report, expected;
  for (int i = 0; i < 300; ++i) {
    const std::string line = std::string(i % 7, ' ') + std::string(40 + i * 13, 'a' + i % 26);
    report += line + "\n";
    expected += line.substr(i % 7) + "\n\n";
  }
  EXPECT_EQ(expected, read_trimmed(report));
}

TEST(ReportText, NoStreamIsAnEmptyText) { EXPECT_EQ("", read_trimmed("")); }

}  // namespace
