/*
 * Makes shell words: text of only listed literal characters stays as is, and any other is wrapped
 * in single quotes with each inner quote written as '\''.
 */
#include "shell_quote.h"

#include <cstring>

std::string shell_word(const std::string &word) {
  static const char kLiteral[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:=@%";
  // An empty word is not plain, so it becomes ''.
  bool plain = !word.empty();
  for (char c : word) {
    if (c == '\0' || std::strchr(kLiteral, c) == nullptr) {
      plain = false;
      break;
    }
  }
  if (plain) return word;
  return "'" + single_quoted_body(word) + "'";
}

std::string shell_path(const std::string &path) {
  return shell_word(!path.empty() && path[0] == '-' ? "./" + path : path);
}

std::string single_quoted_body(const std::string &text) {
  std::string body;
  body.reserve(text.size());
  for (char c : text) {
    if (c == '\'')
      body += "'\\''";
    else
      body += c;
  }
  return body;
}
