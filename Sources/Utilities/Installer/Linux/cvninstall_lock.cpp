// One installer at a time.  A second run beside the first would see the
// manifest the first backend just wrote and run a whole upgrade alongside.
// The lock is an flock on a file in the installer's own directory: the
// kernel releases it when its holder ends in any way, so a crashed run never
// blocks the next.  The directory is one that only root can change, so that
// no other user can point the installer's writes elsewhere through a
// symbolic link, or hold the lock and keep every installation from running.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cvninstall_driver.h"
#include "i18n.h"
#include "instnewt.h"
#include "misc.h"

namespace {
std::string chosen_state_dir;

// Closes a descriptor on every way out unless released.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  void reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

StateDir fault(PathFault kind, std::string where, int error = 0) {
  StateDir dir;
  dir.fault = kind;
  dir.where = std::move(where);
  dir.error = error;
  return dir;
}

// Why the opened directory `st` cannot be trusted, kNone when it can.  A
// directory above the state directory may be writable by others when it is
// sticky: then nobody but the owner of an entry can rename or remove it.
PathFault directory_fault(const struct stat &st, bool last) {
  if (!S_ISDIR(st.st_mode)) return PathFault::kNotDirectory;
  if (st.st_uid != 0) return PathFault::kNotRootOwned;
  const bool others_write = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (others_write && (last || (st.st_mode & S_ISVTX) == 0)) return PathFault::kWritableByOthers;
  return PathFault::kNone;
}

// The fault of the entry `name` in `dir_fd` that could not be opened as a
// directory without following links.
StateDir open_failure(int dir_fd, const char *name, const std::string &where, int error) {
  struct stat st {};
  if (error == ENOENT) return fault(PathFault::kMissing, where, error);
  if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) return fault(PathFault::kSymlink, where);
    if (!S_ISDIR(st.st_mode)) return fault(PathFault::kNotDirectory, where);
  }
  return fault(PathFault::kError, where, error);
}

// The translated reason for a fault; the system's text for an error.
std::string fault_reason(PathFault kind, int error) {
  switch (kind) {
    case PathFault::kSymlink:
      return _("it is a symbolic link");
    case PathFault::kNotDirectory:
      return _("it is not a directory");
    case PathFault::kNotRegular:
      return _("it is not a regular file");
    case PathFault::kNotRootOwned:
      return _("it is not owned by root");
    case PathFault::kWritableByOthers:
      return _("users other than root can write to it");
    case PathFault::kLinked:
      return _("it has more than one name (hard links)");
    case PathFault::kMissing:
    case PathFault::kError:
    case PathFault::kNone:
      break;
  }
  return std::strerror(error);
}

bool is_unsafe(PathFault kind) {
  return kind != PathFault::kNone && kind != PathFault::kMissing && kind != PathFault::kError;
}

[[noreturn]] void refuse(PathFault kind, const std::string &where, int error) {
  const std::string reason = fault_reason(kind, error);
  if (is_unsafe(kind))
    Error(1,
          _("The installer's lock cannot be placed safely: %s: %s. Only root may own and change "
            "this path: remove or correct it, then start the installer again."),
          where.c_str(), reason.c_str());
  Error(1,
        _("The installer cannot take its lock in %s: %s. It does not run without the lock, so "
          "that no two installers run at once."),
        where.c_str(), reason.c_str());
}
}  // namespace

StateDir open_state_dir(const char *path) {
  if (path == nullptr || path[0] != '/') return fault(PathFault::kError, path ? path : "", EINVAL);
  Fd dir(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return fault(PathFault::kError, "/", errno);
  struct stat st {};
  if (fstat(dir.get(), &st) != 0) return fault(PathFault::kError, "/", errno);
  if (const PathFault f = directory_fault(st, false); f != PathFault::kNone) return fault(f, "/");

  std::string where;
  const std::string text(path);
  std::size_t begin = 0;
  while (begin < text.size()) {
    while (begin < text.size() && text[begin] == '/') ++begin;
    if (begin >= text.size()) break;
    std::size_t end = text.find('/', begin);
    if (end == std::string::npos) end = text.size();
    const std::string name = text.substr(begin, end - begin);
    std::size_t rest = end;
    while (rest < text.size() && text[rest] == '/') ++rest;
    const bool last = rest >= text.size();
    where += "/" + name;
    if (name == "." || name == "..") return fault(PathFault::kError, where, EINVAL);

    const int flags = O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | (last ? O_RDONLY : O_PATH);
    int next = openat(dir.get(), name.c_str(), flags);
    if (next < 0 && errno == ENOENT && last) {
      // Created for root alone; a directory that appears meanwhile is
      // judged like any other.
      if (mkdirat(dir.get(), name.c_str(), 0700) != 0 && errno != EEXIST)
        return fault(PathFault::kError, where, errno);
      next = openat(dir.get(), name.c_str(), flags);
    }
    if (next < 0) return open_failure(dir.get(), name.c_str(), where, errno);
    dir.reset(next);
    if (fstat(dir.get(), &st) != 0) return fault(PathFault::kError, where, errno);
    if (const PathFault f = directory_fault(st, last); f != PathFault::kNone)
      return fault(f, where);
    begin = end;
  }
  StateDir opened;
  opened.fd = dir.release();
  opened.where = text;
  return opened;
}

StateDir choose_state_dir(const char *const *candidates, std::size_t count) {
  StateDir dir = fault(PathFault::kError, "", EINVAL);
  for (std::size_t i = 0; i < count; ++i) {
    dir = open_state_dir(candidates[i]);
    // Only a missing parent passes on to the next place: the candidate
    // itself is created when it is missing.
    const bool parent_missing = dir.fault == PathFault::kMissing && dir.where != candidates[i];
    if (!parent_missing) return dir;
  }
  return dir;
}

InstanceLock try_instance_lock(int dir_fd, const char *name) {
  const int fd = openat(dir_fd, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY |
                                          O_NONBLOCK, 0600);
  if (fd < 0) {
    if (errno == ELOOP) return {InstanceLock::kUnavailable, -1, 0, PathFault::kSymlink};
    if (errno == EISDIR) return {InstanceLock::kUnavailable, -1, 0, PathFault::kNotRegular};
    return {InstanceLock::kUnavailable, -1, errno, PathFault::kError};
  }
  Fd file(fd);
  struct stat st {};
  if (fstat(fd, &st) != 0) return {InstanceLock::kUnavailable, -1, errno, PathFault::kError};
  PathFault unfit = PathFault::kNone;
  if (!S_ISREG(st.st_mode))
    unfit = PathFault::kNotRegular;
  else if (st.st_uid != 0)
    unfit = PathFault::kNotRootOwned;
  else if (st.st_nlink != 1)
    unfit = PathFault::kLinked;
  if (unfit != PathFault::kNone) return {InstanceLock::kUnavailable, -1, 0, unfit};

  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK) return {InstanceLock::kBusy, -1, 0, PathFault::kNone};
    return {InstanceLock::kUnavailable, -1, error, PathFault::kError};
  }
  // The holder's process id, for the message of a refused run.
  const std::string pid = std::to_string(static_cast<long>(getpid())) + "\n";
  if (ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // only informative: the lock itself is what counts
  }
  return {InstanceLock::kHeld, file.release(), 0, PathFault::kNone};
}

long instance_lock_holder(int dir_fd, const char *name) {
  Fd file(openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) return 0;
  char text[32] = {};
  const ssize_t n = pread(file.get(), text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  char *end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  return end != text && pid > 0 ? pid : 0;
}

void acquire_instance_lock() {
  const char *const candidates[] = {STATE_DIR, STATE_DIR_FALLBACK};
  StateDir dir = choose_state_dir(candidates, 2);
  if (dir.fault != PathFault::kNone) refuse(dir.fault, dir.where, dir.error);
  Fd dir_fd(dir.fd);
  if (dir.where != candidates[0])
    write_log("%s cannot be had on this host; the lock is in %s\n", candidates[0],
              dir.where.c_str());

  const std::string lock_path = dir.where + "/" + INSTANCE_LOCK_NAME;
  const InstanceLock lock = try_instance_lock(dir_fd.get(), INSTANCE_LOCK_NAME);
  switch (lock.state) {
    case InstanceLock::kHeld:
      chosen_state_dir = dir.where;
      return;  // held until the process ends: the descriptor is never closed
    case InstanceLock::kUnavailable:
      refuse(lock.fault, lock_path, lock.error);
    case InstanceLock::kBusy:
      break;
  }
  // Whole sentences, so that a translation can order them as it needs.
  const long holder = instance_lock_holder(dir_fd.get(), INSTANCE_LOCK_NAME);
  if (holder > 0)
    Error(1,
          _("Another installer is already running (process %ld). Wait until it has finished, "
            "then start this one again."),
          holder);
  Error(1,
        _("Another installer is already running. Wait until it has finished, then start this "
          "one again."));
}

const std::string &state_dir() { return chosen_state_dir; }
