// shell_quote.h - words put into shell command lines.
#ifndef CVN_SHELL_QUOTE_H
#define CVN_SHELL_QUOTE_H

#include <string>

/// `word` as the shell should see it: unchanged when it holds only
/// characters the shell takes literally (letters, digits and "/._-+,:=@%"),
/// otherwise in single quotes, so that a path with blanks or shell
/// characters stays one argument and runs nothing.
std::string shell_word(const std::string &word);

/// A path as one shell word for a command's operand: shell_word, with "./"
/// put in front of a path that begins with "-" so that no program takes it
/// for an option.
std::string shell_path(const std::string &path);

/// `text` for the inside of a single-quoted shell word: each "'" becomes
/// "'\''" (close, quoted quote, reopen); everything else stays as it is.
std::string single_quoted_body(const std::string &text);

#endif  // CVN_SHELL_QUOTE_H
