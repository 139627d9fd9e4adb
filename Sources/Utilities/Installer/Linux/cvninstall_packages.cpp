// Prerequisite packages: ask the medium's package-manager script what is
// missing, ask the user, and have the script install it.
#include <cstdlib>
#include <string>

#include "cvninstall_driver.h"
#include "i18n.h"
#include "instnewt.h"
#include "misc.h"
#include "newt_format.h"
#include "shell_quote.h"

// The medium's product code name for the package-manager script, and the
// optional packages it could not install (shown after the backend runs).
const char *product_codename = "cmc";
char *opt_packages_not_installed = nullptr;

namespace {
constexpr int kBusy = 123;           // another package manager holds the lock
constexpr int kNoManager = 124;      // no package manager on the host
constexpr int kInstallAttempts = 5;

// Messages with a package list are formatted whole (never cut) and then
// shown as they are, so a "%" in a package name stays as it is.
[[noreturn]] void error_with_list(const char *format, char *list) {
  prepare_output_message(list);
  Error(1, "%s", format_text(format, list).c_str());
}

std::string pm_command(const char *arguments) {
  return std::string("./installer/pm.sh ") + arguments + " " + product_codename;
}

// The packages `list` as the question shows them: marks turned into dashes,
// without the list's final newline (the question starts on the next line).
std::string shown_list(char *list) {
  prepare_output_message(list);
  std::string shown = list;
  if (!shown.empty() && shown.back() == '\n') shown.pop_back();
  return shown;
}

// Asks the question titled `title` whose printf `format` holds the packages
// of `list` at its "%s": 1 install, 0 a confirmed cancel.  The text before
// and after the list stays in sight however long the list is; a translation
// without the "%s" gets its text and the list in one scrolling text.
int ask_to_install(const char *title, const char *format, char *list) {
  const std::string packages = shown_list(list);
  std::string intro, question;
  if (split_list_format(format, intro, question))
    return scrChoiseList(title, intro.c_str(), packages.c_str(), question.c_str(), 1);
  const std::string text = std::string(format) + "\n" + packages;
  return scrChoise(title, text.c_str(), 1, 0);
}
}  // namespace

int download_required_packages() {
  char *list = nullptr;
  const int checked = execCmd2(pm_command("--check").c_str(), &list);
  if (checked == kNoManager) {
    if (check_list_for_mandatory_packages(list))
      error_with_list(_("Installer cannot detect package manager on your system. Install the "
                        "following packages and rerun Corvane Server installation:\n%s"),
                      list);
    std::free(list);
    return 0;
  }
  if (checked != 0)
    Error(1, "%s",
          _("Unable to identify the missing components. Please contact the Corvane support "
            "team for assistance."));
  if (check_list_empty(list)) {
    std::free(list);
    return 0;
  }

  const char *question =
      _("You need to install the following components before you can proceed:\n%sDo you want "
        "to install them now?");
  if (!ask_to_install(_("Component Installation"), question, list)) insExit(10);
  std::free(list);

  const std::string cmd = pm_command("--install") + " --logfile " + shell_word(log_path);
  char *output = nullptr;
  for (int attempt = 1;; ++attempt) {
    // The runner leaves the pointer untouched when the script prints
    // nothing, so each attempt starts from no output.
    std::free(output);
    output = nullptr;
    const int installed = execCmd3(cmd.c_str(), &output, progress_func, nullptr);
    if (installed == kBusy && attempt < kInstallAttempts) {
      if (!scrChoiseRetry(_("Error"),
                          _("Failed to install required packages because another instance of "
                            "package manager is already running. You may retry or cancel "
                            "installation."),
                          1))
        insExit(10);
      continue;
    }
    if (installed == 0) {
      opt_packages_not_installed = output;
      return 0;
    }
    if (check_list_for_mandatory_packages(output))
      error_with_list(_("An error occurred while installing the following packages:\n%s\nInstall "
                        "these packages manually and start the Corvane Server installation "
                        "again."),
                      output);
    Error(1, "%s", _("An unknown error occurred while installing the required packages."));
  }
}
