// Process-wide settings of a run, shared by every module of the library.
#include "install.h"
#include "instnewt.h"
#include "misc.h"

installAction action = ACTION_INSTALL;
int unattended = 0;
int unattended_install = 0;
int unattended_remove = 0;
int force_mode = 0;
char *log_path = nullptr;
int innewt = 0;
int remove_config = 1;
const char *archive_files[] = {"installer-cli", nullptr};
char components[CVN_COMPONENTS_SIZE] = "";
progress_data progress = {};
int width = 60;
