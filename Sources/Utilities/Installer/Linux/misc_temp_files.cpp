// Anonymous temporary files and descriptor swaps: a caller points a
// command's output at such a file and hands the file to a dialog.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "i18n.h"
#include "instnewt.h"
#include "misc.h"

namespace {
constexpr char kTemplate[] = "/tmp/kxinstall.XXXXXX";
}  // namespace

FILE *openTemp(void) {
  char name[sizeof kTemplate];
  std::memcpy(name, kTemplate, sizeof kTemplate);
  const int fd = mkstemp(name);
  if (fd < 0) {
    Error(1, _("The temporary file '%s' could not be created: %s"), kTemplate,
          std::strerror(errno));
  }
  FILE *file = fdopen(fd, "w+");
  if (file == nullptr) {
    const int error = errno;
    // The run ends; the file must not stay behind under its name.
    close(fd);
    unlink(name);
    Error(1, _("The temporary file '%s' could not be created: %s"), name, std::strerror(error));
  }
  unlink(name);
  return file;
}

void swapfd(int fd1, int fd2) {
  const int spare = dup(fd1);
  // Without a spare nothing is exchanged: going on would lose fd1's file.
  if (spare < 0) return;
  dup2(fd2, fd1);
  dup2(spare, fd2);
  close(spare);
}
