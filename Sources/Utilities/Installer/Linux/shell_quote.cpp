#include "shell_quote.h"

#include <cstring>

std::string shell_word(const std::string &word) {
  static const char kLiteral[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:=@%";
  bool plain = !word.empty();
  for (char c : word) {
    if (c == '\0' || std::strchr(kLiteral, c) == nullptr) {
      plain = false;
      break;
    }
  }
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}
