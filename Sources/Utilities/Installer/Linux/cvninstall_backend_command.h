// cvninstall_backend_command.h - the backend's command line.
#ifndef CVN_CVNINSTALL_BACKEND_COMMAND_H
#define CVN_CVNINSTALL_BACKEND_COMMAND_H

#include <string>

/// The shell command of one backend run, cut at 4095 bytes.  Empty slots
/// (no component list, no --force) keep their separating blanks.
std::string backend_command(const char *log_path, const char *components, int force,
                            const char *options, const char *manifest);

#endif  // CVN_CVNINSTALL_BACKEND_COMMAND_H
