// fs_search.h - the upward search shared by find_file_up and find_dir_up.
#ifndef CVN_FS_SEARCH_H
#define CVN_FS_SEARCH_H

#include <cstddef>

/// Looks for `name` in the directory part of `start`, then in each ancestor,
/// nearest first, accepting a directory when `want_directory` is set and a
/// regular file otherwise.  Candidate paths longer than `limit` - 1 bytes
/// are not tried (the search works within a buffer of `limit` bytes).
/// Returns a new heap path, or NULL.
char *find_entry_up(const char *start, const char *name, std::size_t limit,
                    bool want_directory);

#endif  // CVN_FS_SEARCH_H
