// The run record: a file in the installer's state directory from the start
// of a run to its orderly end (a complete run, an exit with a code, a stop
// signal).  The lock makes sure that no other run writes it meanwhile, so a
// record found at the start was left by a run that ended without its exit
// entry: killed with SIGKILL, crashed, or cut off by a power failure.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "cvninstall_driver.h"
#include "misc.h"
#include "misc_log.h"
#include "misc_records.h"
#include "misc_signals.h"

namespace {
std::string record_path;

void end_run_record() {
  if (!record_path.empty()) unlink(record_path.c_str());
}
}  // namespace

void begin_run_record() {
  if (state_dir().empty() || !record_path.empty()) return;
  const std::string path = state_dir() + "/" + RUN_RECORD_NAME;

  std::string text;
  if (read_record_file(path.c_str(), text) == 0) {
    RecordOwner owner;
    std::map<std::string, std::string> fields;
    if (!parse_record(text, owner, fields))
      write_log("A damaged run record %s was found and replaced\n", path.c_str());
    else if (!record_owner_alive(owner))
      write_log("The previous run (process %ld, started %s) ended without its exit entry: it "
                "was killed or crashed\n",
                owner.pid, fields.count("started") != 0 ? fields["started"].c_str() : "?");
  }

  char stamp[64];
  get_date(stamp, sizeof stamp);
  if (write_record_file(path.c_str(), record_text(current_record_owner(), {{"started", stamp}})) !=
      0) {
    write_log("Cannot write the run record %s: %s\n", path.c_str(), std::strerror(errno));
    return;
  }
  record_path = path;
  // Every end through exit() removes it (the end of main, insExit, Error),
  // and so does a stop signal's handler.
  std::atexit(end_run_record);
  track_state_file(record_path.c_str());
}
