// The console prompt: one line of standard input after a question.
#include <cstdio>
#include <cstring>

#include "misc.h"

char *read_stdin(const char *mess) {
  std::fputs(mess ? mess : "", stdout);
  std::fflush(stdout);  // the question shows before the program waits
  char line[4096] = {0};
  // At the end of input (or on a read error) the answer is the empty text.
  if (std::fgets(line, 4095, stdin) == nullptr) line[0] = '\0';
  line[std::strcspn(line, "\n")] = '\0';
  return strdup(line);
}
