// One installer at a time.  A second run beside the first would see the
// manifest the first backend just wrote and run a whole upgrade alongside.
// The lock is an flock on a file in the lock directory: the kernel releases
// it when its holder ends in any way, so a crashed run never blocks the next.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cvninstall_driver.h"
#include "i18n.h"
#include "instnewt.h"
#include "misc.h"

InstanceLock try_instance_lock(const char *path) {
  const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return {InstanceLock::kUnavailable, -1, errno};
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return {InstanceLock::kBusy, -1, 0};
    return {InstanceLock::kUnavailable, -1, error};
  }
  // The holder's process id, for the message of a refused run.
  const std::string pid = std::to_string(static_cast<long>(getpid())) + "\n";
  if (ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // only informative: the lock itself is what counts
  }
  return {InstanceLock::kHeld, fd, 0};
}

long instance_lock_holder(const char *path) {
  FILE *file = std::fopen(path, "r");
  if (file == nullptr) return 0;
  long pid = 0;
  if (std::fscanf(file, "%ld", &pid) != 1 || pid <= 0) pid = 0;
  std::fclose(file);
  return pid;
}

void acquire_instance_lock() {
  const InstanceLock lock = try_instance_lock(INSTANCE_LOCK_PATH);
  switch (lock.state) {
    case InstanceLock::kHeld:
      return;  // held until the process ends: the descriptor is never closed
    case InstanceLock::kUnavailable:
      // A host without a lock directory must still be installable.
      write_log("Cannot lock %s: %s; going on without the lock\n", INSTANCE_LOCK_PATH,
                std::strerror(lock.error));
      return;
    case InstanceLock::kBusy:
      break;
  }
  // Whole sentences, so that a translation can order them as it needs.
  const long holder = instance_lock_holder(INSTANCE_LOCK_PATH);
  if (holder > 0)
    Error(1,
          _("Another installer is already running (process %ld). Wait until it has finished, "
            "then start this one again."),
          holder);
  Error(1,
        _("Another installer is already running. Wait until it has finished, then start this "
          "one again."));
}
