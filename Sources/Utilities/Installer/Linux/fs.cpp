// File tests and searches: is a path a file, a link or a directory; where
// does a file of a given name lie in a directory or its ancestors; on which
// mount point does the file system of a path hang.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fs_search.h"
#include "misc.h"

namespace {
// This is the longest path, with its terminator, that the searches accept; longer candidates are
// skipped.
constexpr std::size_t kPathBuffer = 4096;

char *heap_copy(const std::string &text) { return strdup(text.c_str()); }
}  // namespace

// Returns 0 for a regular file, following symbolic links, and 1 for any other type or when stat
// fails.
int check_file(const char *path) {
  struct stat st;
  if (stat(path, &st) != 0) return 1;
  return S_ISREG(st.st_mode) ? 0 : 1;
}

// lstat does not follow links, so any symbolic link counts as found, even one that points nowhere.
int check_file_symlink(const char *path) {
  struct stat st;
  if (lstat(path, &st) != 0) return 1;
  return (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) ? 0 : 1;
}

int check_directory(const char *path) {
  struct stat st;
  if (stat(path, &st) != 0) return 1;
  return S_ISDIR(st.st_mode) ? 0 : 1;
}

// Only the directories above start are searched, nearest first. For "/a/b/c" the candidates are
// "/a/b/name", "/a/name", then "/name", which comes from the empty prefix. The result is
// strdup'ed, and the caller frees it.
char *find_entry_up(const char *start, const char *name, std::size_t limit,
                    bool want_directory) {
  if (start == nullptr || name == nullptr) return nullptr;
  std::string dir(start);
  if (dir.size() >= limit) return nullptr;
  std::string::size_type slash;
  while ((slash = dir.rfind('/')) != std::string::npos) {
    dir.resize(slash);
    const std::string candidate = dir + "/" + name;
    // A candidate that is too long is skipped rather than ending the search, because a shorter one
    // further up may still fit.
    if (candidate.size() >= limit) continue;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 &&
        (want_directory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode))) {
      return heap_copy(candidate);
    }
  }
  return nullptr;
}

char *find_file_up(const char *start, const char *name) {
  return find_entry_up(start, name, kPathBuffer, false);
}

// Walks up while the parent stays on the same device. If a disc is mounted at /media/cd,
// "/media/cd/x" leads to "/media/cd" (same device), whose parent "/media" differs, so "/media/cd"
// is returned.
char *get_cd_mpoint(const char *path) {
  if (path == nullptr) return nullptr;
  std::string text(path);
  struct stat st;
  if (stat(text.c_str(), &st) != 0) return nullptr;
  const dev_t device = st.st_dev;
  bool root_tried = false;
  for (;;) {
    const std::string::size_type slash = text.rfind('/');
    if (slash == std::string::npos) return nullptr;
    std::string candidate;
    // "/" is the parent of a top-level path and is tried once. If it shares the device too, for
    // example for any path on the root file system, null is returned.
    if (slash == 0) {
      if (root_tried) return nullptr;
      root_tried = true;
      candidate = "/";
    } else {
      candidate = text.substr(0, slash);
    }
    if (stat(candidate.c_str(), &st) != 0) return nullptr;
    if (st.st_dev != device) return heap_copy(text);
    text = candidate;
  }
}

// The ancestors of path are tried first, then the top of its mount point. There only stat's
// success is checked, so an entry of any type is accepted.
char *get_filename(const char *path, const char *name) {
  if (char *found = find_file_up(path, name)) return found;
  char *mpoint = get_cd_mpoint(path);
  if (mpoint == nullptr) return nullptr;
  const std::string candidate = std::string(mpoint) + "/" + name;
  std::free(mpoint);
  struct stat st;
  if (candidate.size() >= kPathBuffer || stat(candidate.c_str(), &st) != 0) return nullptr;
  return heap_copy(candidate);
}
