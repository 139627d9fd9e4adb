// Fuzz target: words put into shell command lines, and the command lines
// of the shell file operations built from them.
//
// The input is one or two words (a NUL between them), as callers pass
// paths: C strings.  The checks read the quoted text the way a POSIX shell
// does, in this process: every word must come back as exactly the input
// and hold nothing the shell would take as syntax.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "shell_commands.h"
#include "shell_quote.h"

namespace {

// Characters the shell takes literally outside quotes.
bool literal(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("/._-+,:=@%").find(c) != std::string_view::npos;
}

// One token of a command line: its text, the word the shell makes of it,
// and whether it holds syntax (an unquoted character that is not literal).
struct Token {
  std::string raw;
  std::string value;
  bool syntax = false;
};

// Splits `line` at unquoted blanks, with an unquoted ";" a token of its
// own; single quotes and backslashes quote as in the shell.  Nothing when a
// quote is left open or a backslash ends the line.
std::optional<std::vector<Token>> tokenize(const std::string &line) {
  std::vector<Token> tokens;
  Token current;
  bool open = false;  // `current` has begun (also with an empty quoted word)
  auto finish = [&] {
    if (open) tokens.push_back(current);
    current = Token{};
    open = false;
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ') {
      finish();
    } else if (c == ';') {
      finish();
      tokens.push_back(Token{";", ";", true});
    } else if (c == '\'') {
      const std::size_t close = line.find('\'', i + 1);
      if (close == std::string::npos) return std::nullopt;
      current.raw += line.substr(i, close - i + 1);
      current.value += line.substr(i + 1, close - i - 1);
      open = true;
      i = close;
    } else if (c == '\\') {
      if (i + 1 == line.size()) return std::nullopt;
      current.raw += line.substr(i, 2);
      current.value += line[++i];
      open = true;
    } else {
      current.raw += c;
      current.value += c;
      current.syntax = current.syntax || !literal(c);
      open = true;
    }
  }
  finish();
  return tokens;
}

// A part of an expected command line: fixed text, or a word that must come
// back as `value` without syntax.
struct Part {
  bool operand;
  std::string text;
};
Part fixed(const char *text) { return {false, text}; }
Part operand(const std::string &value) { return {true, value}; }

// The path an operand must name: as given, or with "./" before a leading "-".
std::string as_operand(const std::string &path) {
  return !path.empty() && path[0] == '-' ? "./" + path : path;
}

void check_word(const std::string &quoted, const std::string &value) {
  FUZZ_CHECK(!quoted.empty());  // an empty word still counts as one
  const auto tokens = tokenize(quoted);
  FUZZ_CHECK(tokens.has_value());
  FUZZ_CHECK(tokens->size() == 1);
  FUZZ_CHECK(!(*tokens)[0].syntax);
  FUZZ_CHECK((*tokens)[0].value == value);
}

void check_command(const std::string &line, const std::vector<Part> &parts) {
  const auto tokens = tokenize(line);
  FUZZ_CHECK(tokens.has_value());
  FUZZ_CHECK(tokens->size() == parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Token &token = (*tokens)[i];
    if (parts[i].operand) {
      FUZZ_CHECK(!token.syntax);
      FUZZ_CHECK(token.value == parts[i].text);
      FUZZ_CHECK(token.value.empty() || token.value[0] != '-');  // never an option
    } else {
      FUZZ_CHECK(token.raw == parts[i].text);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string input(reinterpret_cast<const char *>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string a = input.substr(0, nul);
  const std::string b = nul == std::string::npos ? "" : input.substr(nul + 1);
  if (b.find('\0') != std::string::npos) return 0;  // more than two words

  for (const std::string &word : {a, b}) {
    const std::string quoted = shell_word(word);
    check_word(quoted, word);
    // Text that needs no quoting appears as it is.
    bool plain = !word.empty();
    for (char c : word) plain = plain && literal(c);
    if (plain) FUZZ_CHECK(quoted == word);

    check_word(shell_path(word), as_operand(word));
    check_word("'" + single_quoted_body(word) + "'", word);
  }

  const std::string a_op = as_operand(a), b_op = as_operand(b);
  check_command(untar_command(a, b), {fixed("cd"), operand(b_op), fixed(";"), fixed("tar"),
                                      fixed("-zxf"), operand(a_op), fixed("2>/dev/null")});
  check_command(copy_file_command(a, b), {fixed("/bin/cp"), fixed("-f"), operand(a_op), operand(b_op)});
  check_command(makedir_command(a), {fixed("mkdir"), fixed("-p"), operand(a_op)});
  check_command(removedir_command(a), {fixed("/bin/rm"), fixed("-rf"), operand(a_op)});
  check_command(remove_directory_command(a), {fixed("/bin/rm"), fixed("-rf"), operand(a_op)});
  check_command(copy_into_command(a, b), {fixed("/bin/cp"), operand(a_op), operand(b_op)});
  check_command(umount_command("umount -l", a),
                {fixed("umount"), fixed("-l"), operand(a_op), fixed(">"), fixed("/dev/null"),
                 fixed("2>&1")});
  return 0;
}
