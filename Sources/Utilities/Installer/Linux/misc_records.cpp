// Records of a run in progress (see misc_records.h).
#include "misc_records.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {
constexpr std::size_t kMaxRecord = 4096;

// The whole of a small file opened without following a symbolic link.
int read_small_file(const char *path, std::string &text, std::size_t limit) {
  // O_NOFOLLOW makes the open fail when the last component is a symbolic link, and O_NONBLOCK
  // keeps the open from hanging on a FIFO placed at the path.
  const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  text.clear();
  char buffer[512];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      close(fd);
      errno = error;
      return -1;
    }
    // The limit is checked before appending, so the text may exceed it by up to one 512-byte
    // buffer; the resize below cuts it back. Reading then stops without reaching the end of the
    // file.
    if (n == 0 || text.size() >= limit) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  if (text.size() > limit) text.resize(limit);
  return 0;
}

bool parse_number(const std::string &text, unsigned long long &value) {
  // Only plain decimal digits pass, so a sign or a blank that strtoull would accept is refused.
  // errno then catches a value too large for unsigned long long.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  value = std::strtoull(text.c_str(), nullptr, 10);
  return errno == 0;
}
}  // namespace

unsigned long long stat_start_ticks(const std::string &stat) {
  // The fields after the command name, which ends at the last ')': the
  // state is field 3 and the start time field 22.
  const std::size_t close_paren = stat.rfind(')');
  if (close_paren == std::string::npos) return 0;
  // Reading starts after the last ')', so blanks or parentheses in the command name cannot shift
  // the fields. The first token read is field 3, and after twenty reads field holds field 22, such
  // as 5555 in "12 (sh) S 1 ... 0 5555 1 2".
  std::istringstream fields(stat.substr(close_paren + 1));
  std::string field;
  for (int number = 3; number <= 22; ++number) {
    if (!(fields >> field)) return 0;
  }
  unsigned long long ticks = 0;
  return parse_number(field, ticks) ? ticks : 0;
}

unsigned long long process_start_ticks(pid_t pid) {
  std::string stat;
  const std::string path = "/proc/" + std::to_string(static_cast<long>(pid)) + "/stat";
  if (read_small_file(path.c_str(), stat, kMaxRecord) != 0) return 0;
  return stat_start_ticks(stat);
}

std::string current_boot_id() {
  std::string id;
  // The kernel's file ends in a newline, which is stripped so that the id compares equal to the
  // one a record stores.
  if (read_small_file("/proc/sys/kernel/random/boot_id", id, 128) != 0) return "";
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

RecordOwner current_record_owner() {
  RecordOwner owner;
  owner.pid = static_cast<long>(getpid());
  owner.start = process_start_ticks(getpid());
  owner.boot = current_boot_id();
  return owner;
}

bool record_owner_alive(const RecordOwner &owner) {
  if (owner.pid <= 0) return false;
  // A record from another boot counts as dead even when its pid and start ticks happen to match,
  // since both begin again at each boot.
  if (owner.boot != current_boot_id()) return false;
  const pid_t pid = static_cast<pid_t>(owner.pid);
  // Only ESRCH proves that the process is gone. EPERM for another user's process falls through to
  // the start-time comparison, which tells a reused id apart.
  if (kill(pid, 0) != 0 && errno == ESRCH) return false;
  return process_start_ticks(pid) == owner.start;
}

std::string record_text(const RecordOwner &owner,
                        const std::map<std::string, std::string> &fields) {
  std::string text = "pid " + std::to_string(owner.pid) + "\nstart " +
                     std::to_string(owner.start) + "\nboot " + owner.boot + "\n";
  // std::map iterates in key order, so the fields follow the three owner lines sorted by key.
  for (const auto &[key, value] : fields) text += key + " " + value + "\n";
  return text;
}

bool parse_record(const std::string &text, RecordOwner &owner,
                  std::map<std::string, std::string> &fields) {
  RecordOwner found;
  std::map<std::string, std::string> values;
  bool have_pid = false, have_start = false, have_boot = false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    // The split is at the first blank, so a value may itself hold blanks, like "4 4 1 7". A line
    // that starts with a blank or has none makes the whole record invalid.
    const std::size_t blank = line.find(' ');
    if (blank == 0 || blank == std::string::npos) return false;
    const std::string key = line.substr(0, blank);
    const std::string value = line.substr(blank + 1);
    unsigned long long number = 0;
    if (key == "pid") {
      // A pid of 0 or above 0x7fffffff is refused, so the stored id is positive and fits a 32-bit
      // signed value.
      if (!parse_number(value, number) || number == 0 || number > 0x7fffffffULL) return false;
      found.pid = static_cast<long>(number);
      have_pid = true;
    } else if (key == "start") {
      if (!parse_number(value, number)) return false;
      found.start = number;
      have_start = true;
    } else if (key == "boot") {
      found.boot = value;
      have_boot = true;
    } else {
      values[key] = value;
    }
  }
  if (!have_pid || !have_start || !have_boot) return false;
  // The outputs are assigned only after every line has parsed and all three owner keys were seen.
  // A rejected text therefore leaves them as they were.
  owner = found;
  fields = std::move(values);
  return true;
}

int write_record_file(const char *path, const std::string &text) {
  // The new file sits beside the target, so rename stays within one directory and replaces path in
  // one step. If path is a symbolic link, the link itself is replaced and its target is not
  // written.
  const std::string fresh = std::string(path) + ".new";
  const int fd =
      open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return -1;
  const char *data = text.data();
  std::size_t left = text.size();
  int error = 0;
  while (left > 0) {
    const ssize_t n = write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  // A close error is kept only when no write error came first, so errno reports the earliest
  // failure.
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(fresh.c_str(), path) != 0) error = errno;
  if (error != 0) {
    // The partial ".new" file is removed. errno is set again afterwards because unlink may change
    // it.
    unlink(fresh.c_str());
    errno = error;
    return -1;
  }
  return 0;
}

int read_record_file(const char *path, std::string &text) {
  return read_small_file(path, text, kMaxRecord);
}
