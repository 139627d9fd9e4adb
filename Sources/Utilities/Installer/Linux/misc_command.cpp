// The end of a command run by either runner: the one place where a child's
// wait status is decoded and logged.
#include "misc_command.h"

#include <sys/wait.h>

#include "misc.h"

CommandEnd decode_wait_status(int status) {
  if (WIFEXITED(status)) return {true, WEXITSTATUS(status), 0};
  if (WIFSIGNALED(status)) return {false, -1, WTERMSIG(status)};
  return {false, -1, 0};
}

int wait_command(CommandPipe &pipe, const char *cmd) {
  const int status = pipe.close();
  if (status < 0) write_log("error in pclose(%s)\n", cmd);
  return status;
}

int report_command_end(const char *cmd, int status, Runner runner) {
  const CommandEnd end = decode_wait_status(status);
  if (end.exited) {
    if (runner == Runner::kCommand)
      write_log("execCmd: %s [%d]\n", cmd, end.code);
    else
      write_log("exec_with_progress: %s %d\n", cmd, end.code);
    return end.code;
  }
  // pclose waits until the child has ended, so a status that is neither an
  // exit nor a signal does not occur; it would count as a failure.
  if (end.signal != 0) write_log("command %s got signal %d\n", cmd, end.signal);
  return -1;
}
