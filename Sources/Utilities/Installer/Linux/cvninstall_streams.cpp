// The standard streams of a program started with some of them closed
// (`install -i >&- 2>&-`): the next file opened would take the free
// descriptor, and the messages meant for standard output or error would be
// written into it (the lock file, a log).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "cvninstall_driver.h"

void open_standard_streams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open returns the lowest free descriptor: this one.
    const int null_fd = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null_fd == fd) continue;
    if (null_fd >= 0) close(null_fd);
    // Without /dev/null nothing can keep a later file off the descriptor;
    // there is nowhere to say so either.
    _exit(1);
  }
}
