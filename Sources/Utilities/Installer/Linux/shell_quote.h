// shell_quote.h - words put into shell command lines.
#ifndef CVN_SHELL_QUOTE_H
#define CVN_SHELL_QUOTE_H

#include <string>

/// `word` as the shell should see it: unchanged when it holds only
/// characters the shell takes literally (letters, digits and "/._-+,:=@%"),
/// otherwise in single quotes, so that a path with blanks or shell
/// characters stays one argument and runs nothing.
std::string shell_word(const std::string &word);

#endif  // CVN_SHELL_QUOTE_H
