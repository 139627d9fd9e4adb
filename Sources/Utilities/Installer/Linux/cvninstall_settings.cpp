// Settings private to the driver.
#include "cvninstall_driver.h"

const char *progName = nullptr;
char *progPath = nullptr;
const char *dirPath = nullptr;
int help = 0;
int show_version = 0;
const char *product_codename = "cmc";
char *opt_packages_not_installed = nullptr;
