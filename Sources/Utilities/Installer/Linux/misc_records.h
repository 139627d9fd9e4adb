// misc_records.h - records of a run in progress: small files that a run
// writes while it has something to put back or to report, and removes when
// it ends in order.  A record names the process that wrote it, so that a
// later run can tell a record of a live run from one left by a run that was
// killed or crashed.
#ifndef CVN_MISC_RECORDS_H
#define CVN_MISC_RECORDS_H

#include <sys/types.h>

#include <map>
#include <string>

/// The process that wrote a record: its id, its start time in clock ticks
/// after boot (so that a reused id is not mistaken for it) and the boot it
/// ran in.
struct RecordOwner {
  long pid = 0;
  unsigned long long start = 0;
  std::string boot;
};

/// The calling process as a record's owner.
RecordOwner current_record_owner();
/// True when the owner's process still runs (the same id, start time and boot).
bool record_owner_alive(const RecordOwner &owner);

/// Start time of process `pid` in clock ticks after boot, from /proc; 0 when
/// the process does not exist or the file cannot be read.
unsigned long long process_start_ticks(pid_t pid);
/// The start time field of the text of a /proc/PID/stat file; 0 when it has
/// none.  The command name may hold blanks and parentheses.
unsigned long long stat_start_ticks(const std::string &stat);
/// This boot's id ("" when unknown).
std::string current_boot_id();

/// A record's text: "key value" lines; the owner's keys are pid, start and
/// boot.
std::string record_text(const RecordOwner &owner, const std::map<std::string, std::string> &fields);
/// Parses a record's text into its fields and owner; false when a line is
/// malformed or the owner's keys are missing.
bool parse_record(const std::string &text, RecordOwner &owner,
                  std::map<std::string, std::string> &fields);

/// Writes `text` to `path` whole: into a new file beside it, renamed over
/// `path`, so that a reader sees the old record or the new one and never a
/// part.  Symbolic links are never followed.  0 on success, else -1 with errno.
int write_record_file(const char *path, const std::string &text);
/// Reads the record at `path` (at most 4 KiB; symbolic links are not
/// followed).  0 on success, -1 with errno (ENOENT when there is none).
int read_record_file(const char *path, std::string &text);

#endif  // CVN_MISC_RECORDS_H
