// Upward search for a directory of a given name.
#include "fs_search.h"
#include "misc.h"

char *find_dir_up(const char *start, const char *name) {
  return find_entry_up(start, name, 1024, true);
}
