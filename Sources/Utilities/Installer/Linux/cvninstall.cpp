// The installer's entry point: one run from start-up to the finish screen.
#include <libgen.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cvninstall_driver.h"
#include "i18n.h"
#include "instnewt.h"
#include "misc.h"
#include "misc_signals.h"
#include "newt_console.h"
#include "newt_terminal.h"

int main(int argc, char **argv) {
  open_standard_streams();
  progName = argv[0];
  progPath = getProgPath(progName);
  // dirname may change its argument: work on a copy, kept for the whole run.
  dirPath = dirname(strdup(progPath));

  // Every relative path of the installer is taken from the medium's top
  // directory, the parent of the program's directory.
  if (dirPath != nullptr && chdir(dirPath) != 0) {
    // ignored: the change to ".." below still applies
  }
  if (chdir("..") != 0) {
    // ignored: the run goes on from where it was started
  }

  std::setlocale(LC_ALL, "");
  char catalogue_dir[4096];
  std::snprintf(catalogue_dir, sizeof catalogue_dir, "%s/../resources", dirPath);
  bindtextdomain(TEXT_DOMAIN, catalogue_dir);
  textdomain(TEXT_DOMAIN);

  parseCmdLine(argc, const_cast<const char **>(argv));
  if (show_version) report_ver();
  if (log_path == nullptr) log_path = strdup(DEFAULT_LOG_PATH);
  if (help) usage(0);
  check_root(progName);
  install_signal_handlers();

  write_log("\n\n%s %s Installer started.\n", PRODUCT_NAME, PRODUCT_VERSION);
  acquire_instance_lock();
  begin_run_record();
  // A run killed while it had the console level lowered left a record of
  // the level to put back; it is put back before anything else happens.
  const std::string console_record = state_dir() + "/" + CONSOLE_RECORD_NAME;
  recover_console_level(console_record.c_str(), kPrintkPath);
  set_console_record_path(console_record);
  if (unattended) {
    write_log("Unattended install mode.\n");
  } else {
    // Nothing has changed yet: without a terminal the run ends here.
    require_usable_terminal();
    setup_console_level();
    start_text_ui();
    show_header();
  }
  setenv("CVN_WRAPPER_LIBREPO", "", 1);

  show_welcome_screen();
  check_restrictions();
  install_full();
  show_finish_screen(action, 0, 0);

  if (innewt) {
    end_text_ui();
    restore_console_level();
  }
  return 0;
}
