// The package list of the package-manager script: one package a line, each
// line opened by "m " (mandatory) or "o " (optional), mandatory ones first.
#include <cctype>
#include <string>
#include <utility>

#include "cvninstall_driver.h"

// A list counts as empty unless it holds at least one letter or digit, so a null list, blanks,
// newlines or bare dashes all give 1.
int check_list_empty(const char *list) {
  if (list == nullptr) return 1;
  for (const char *p = list; *p != '\0'; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) return 0;
  return 1;
}

// Only byte zero is read, which relies on mandatory lines coming first; no blank is checked, so
// "mc" also counts as mandatory.
int check_list_for_mandatory_packages(const char *list) {
  return (list != nullptr && list[0] == 'm') ? 1 : 0;
}

int prepare_output_message(char *msg) {
  if (msg == nullptr) return 1;
  // The flag is true at the start of each line and turns false after the first replaced mark, so
  // each line loses at most one mark; an "o " in the middle of a line still matches while no mark
  // has been replaced there.
  bool change_allowed = true;
  for (char *p = msg; *p != '\0'; ++p) {
    if (*p == '\n') {
      change_allowed = true;
    } else if (change_allowed && (*p == 'm' || *p == 'o') && p[1] == ' ') {
      *p = '-';
      change_allowed = false;
    }
  }
  return 0;
}

// Before the first bare "%s", "%%" becomes "%" and one newline right before the list is dropped;
// after it, "%%" is also reduced but any later "%s" stays as text. Without a bare "%s" it returns
// false and leaves both outputs untouched.
bool split_list_format(const char *format, std::string &intro, std::string &question) {
  std::string before;
  for (const char *p = format; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == '%') {
      before += '%';
      ++p;
    } else if (p[0] == '%' && p[1] == 's') {
      if (!before.empty() && before.back() == '\n') before.pop_back();
      std::string after;
      for (const char *q = p + 2; *q != '\0'; ++q) {
        after += *q;
        if (q[0] == '%' && q[1] == '%') ++q;
      }
      intro = std::move(before);
      question = std::move(after);
      return true;
    } else {
      before += *p;
    }
  }
  return false;
}
