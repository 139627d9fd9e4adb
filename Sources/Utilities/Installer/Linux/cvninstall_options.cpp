// Start-up services of the driver: the command line, the usage and version
// texts, the program's own path and the root check.
#include <popt.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cvninstall_driver.h"
#include "i18n.h"
#include "instnewt.h"

// Start-up settings.  They live with the start-up code, so that a program
// that links the library without this start-up gets none of these names.
const char *progName = nullptr;
char *progPath = nullptr;
const char *dirPath = nullptr;
int help = 0;
int show_version = 0;

void usage(int errCode) {
  std::fprintf(stderr, _("%s installer %s\n"), PRODUCT_NAME, PRODUCT_VERSION);
  std::fprintf(stderr, "%s", _("Usage: install [OPTION]\n"));
  // TRANSLATORS: each option line begins with seven blanks and its
  // description starts in the 36th column; keep the columns and the blank
  // before the line break.
  std::fprintf(stderr, "%s", _("       -i,--install                automatic (unattended) installation or upgrade \n"));
  std::fprintf(stderr, "%s", _("       -r,--remove                 automatic (unattended) removal \n"));
  std::fprintf(stderr, "%s", _("       -f,--force                  forced removing mode: skip errors and try to do as much as possible \n"));
  std::fprintf(stderr, "%s", _("       -h,--help                   display this help text\n"));
  std::fprintf(stderr, "%s", _("       -v,--version                report version\n"));
  std::exit(errCode);
}

void report_ver() {
  std::fprintf(stderr, _("%s installation %s\n"), PRODUCT_NAME, PRODUCT_VERSION);
  std::exit(0);
}

void parseCmdLine(int argc, const char **argv) {
  const struct poptOption options[] = {
      {"install", 'i', POPT_ARG_NONE, &unattended_install, 0, nullptr, nullptr},
      {"remove", 'r', POPT_ARG_NONE, &unattended_remove, 0, nullptr, nullptr},
      {"force", 'f', POPT_ARG_NONE, &force_mode, 0, nullptr, nullptr},
      {"help", 'h', POPT_ARG_NONE, &help, 0, nullptr, nullptr},
      {"version", 'v', POPT_ARG_NONE, &show_version, 0, nullptr, nullptr},
      {"log-path", '\0', POPT_ARG_STRING, &log_path, 0, nullptr, nullptr},
      POPT_TABLEEND};
  poptContext context = poptGetContext("install", argc, argv, options, 0);
  poptReadDefaultConfig(context, 1);

  // No option carries a value code, so one call consumes them all.
  const int rc = poptGetNextOpt(context);
  if (rc < -1) {
    std::fprintf(stderr, _("%s: bad argument %s: %s\n"), progName,
                 poptBadOption(context, POPT_BADOPTION_NOALIAS), poptStrerror(rc));
    poptFreeContext(context);  // after the message: the bad option's text lives in it
    usage(2);
  }
  if (const char *stray = poptGetArg(context)) {
    std::fprintf(stderr, _("%s: bad argument %s\n"), progName, stray);
    poptFreeContext(context);
    usage(2);
  }
  if (unattended_install && unattended_remove) {
    std::fprintf(stderr,
                 _("%s: unattended installing and unattended removal cannot be performed "
                   "simultaneosly.\n"),
                 progName);
    poptFreeContext(context);
    std::exit(2);
  }
  if (unattended_install || unattended_remove) unattended = 1;
  poptFreeContext(context);
}

char *getProgPath(const char *name) {
  char resolved[PATH_MAX];
  static_assert(PATH_MAX <= 4096, "realpath writes at most PATH_MAX bytes");
  if (realpath(name, resolved) != nullptr) return strdup(resolved);
  return strdup(name);
}

void check_root(const char *prog_name) {
  if (getuid() == 0) return;
  std::fprintf(stderr, _("%s can be run only as root\n"), prog_name);
  insExit(2);
}
