// Report files read into one text for the dependency dialog.
#include "misc_report_text.h"

#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "misc.h"

void append_trimmed_line(std::string &text, std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start != std::string_view::npos) text.append(line.substr(start));
  text += '\n';
}

void fold_blank_lines(std::string &text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '\n' && text[i + 1] == '\n') text[i] = ' ';
  }
}

char *readTrimmedLines(FILE *file) {
  std::string text;
  if (file != nullptr) {
    std::rewind(file);
    char *line = nullptr;
    std::size_t capacity = 0;
    ssize_t length = 0;
    // A read error ends the text quietly: what was read is kept.
    while ((length = getline(&line, &capacity, file)) >= 0)
      append_trimmed_line(text, std::string_view(line, static_cast<std::size_t>(length)));
    std::free(line);
  }
  char *copy = static_cast<char *>(std::malloc(text.size() + 1));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}
