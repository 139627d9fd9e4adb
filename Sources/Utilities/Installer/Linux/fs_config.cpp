// Setting one line NAME=VALUE in a shell-style configuration file.
#include "fs_config.h"

#include <cstdlib>
#include <cstring>

#include "misc.h"
#include "misc_command.h"
#include "shell_quote.h"

// Without a delimiter "/" stays plain, as grep needs. With '/', "/usr/lib" becomes "\/usr\/lib"
// for the sed address.
std::string bre_literal(const std::string &text, char delimiter) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (std::strchr("\\.*[^$", c) != nullptr || (delimiter != '\0' && c == delimiter)) out += '\\';
    out += c;
  }
  return out;
}

// An unescaped "&" would insert the whole match, a "\" would start an escape, and a "/" would end
// the replacement early.
std::string sed_replacement(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\' || c == '&' || c == '/') out += '\\';
    out += c;
  }
  return out;
}

std::optional<std::string> set_param_command(const std::string &conf, const std::string &var,
                                             const std::string &val) {
  // A line break is refused rather than escaped, because it would split the echo and sed text
  // across lines.
  if (var.find('\n') != std::string::npos || val.find('\n') != std::string::npos)
    return std::nullopt;
  const std::string file = shell_path(conf);
  const std::string tmp = shell_path(conf + ".tmp");
  // The whole VAR=VAL text is single-quoted, so the shell expands nothing in it.
  const std::string line = "'" + single_quoted_body(var + "=" + val) + "'";
  // dash's echo reads backslash sequences; printf's %s takes the text as it is.
  const bool plain = var.find('\\') == std::string::npos && val.find('\\') == std::string::npos;
  const std::string append = plain ? "echo " + line : "printf '%s\\n' " + line;
  // "[ =]" makes the name end where the match ends: "PORT" matches "PORT=1" and "PORT 1" but not
  // "PORTS=1".
  const std::string script = "s/^" + bre_literal(var, '/') + "[ =].*/" + sed_replacement(var) +
                             "=" + sed_replacement(val) + "/";
  // The grep pattern uses bre_literal without a delimiter, since it sits in shell quotes and not
  // inside a sed s command.
  return "(if ! grep -q '^" + single_quoted_body(bre_literal(var)) + "' " + file +
         " 2>/dev/null; then\n\t" + append + " >> " + file + "\nelse\n\tcp -ap " + file + " " +
         tmp + "\n\tsed -e '" + single_quoted_body(script) + "' < " + file + " > " + tmp +
         " && mv -f " + tmp + " " + file + "\nfi) > /dev/null";
}

// Returns -1 for a null argument or a refused name or value; otherwise it returns the shell
// command's status.
int set_param(const char *conf, const char *var, const char *val) {
  if (conf == nullptr || var == nullptr || val == nullptr) return -1;
  const std::optional<std::string> command = set_param_command(conf, var, val);
  if (!command) {
    write_log("set_param: %s not changed: the name or value holds a line break\n", conf);
    return -1;
  }
  return run_shell_command(command->c_str());
}
