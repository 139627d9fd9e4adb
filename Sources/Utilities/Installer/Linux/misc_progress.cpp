// The progress runner: runs the backend, picks its progress lines out of the
// output and moves one bar across all the runs of an operation.
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "instnewt.h"
#include "misc.h"
#include "misc_command.h"
#include "misc_line_reader.h"
#include "misc_progress_line.h"
#include "misc_progress_window.h"

ProgressWindowCalls progress_window_calls = {prepStart, prepUpdate, prepStop};

void show_progress_data(int progress_type, progress_data *progr) {
  if (progr == nullptr || !innewt || progr->data == nullptr) return;
  switch (progress_type) {
    case 1:
      progress_window_calls.start(100, get_action_name(progr->action));
      break;
    case 2:
      progress_window_calls.stop();
      break;
    case 3:
      progress_window_calls.update(progr->progress);
      break;
    default:
      break;
  }
}

int exec_with_progress(const char *cmd, progress_data *progr, char *output_buf,
                       int output_buf_size) {
  CaptureBuffer capture(output_buf, output_buf_size);
  // One window serves all runs of the operation: the first run opens it,
  // the last one closes it.
  const bool first_run = progr->num_parts == 1 || progr->part == 0;
  const bool last_run = progr->num_parts == 1 || progr->part == progr->num_parts - 1;
  if (first_run) show_progress_data(1, progr);

  CommandPipe pipe(cmd);
  if (!pipe.started()) {
    write_log("Error on popen(%s)\n", cmd);
    return -1;
  }

  LineReader reader([&pipe](char *data, std::size_t size) { return pipe.read(data, size); });
  for (std::span<char> piece = reader.next(); !piece.empty(); piece = reader.next()) {
    char *bytes = piece.data();
    std::string_view line(bytes, strnlen(bytes, piece.size()));
    capture.take(line.data(), line.size());
    // A piece ends after its first newline, so only its last byte can be one.
    if (!line.empty() && line.back() == '\n') bytes[line.size() - 1] = ' ';
    if (!is_progress_line(line)) continue;

    progr->progress = overall_percent(progress_line_percent(line), progr->num_parts, progr->part);
    // A line holds at most 4095 bytes, so its message always fits.
    const std::string_view message = progress_line_message(line);
    message.copy(progr->message, message.size());
    progr->message[message.size()] = '\0';
    show_progress_data(3, progr);
  }
  capture.finish();

  const int status = wait_command(pipe, cmd);
  if (status < 0) return -1;
  const int result = report_command_end(cmd, status, Runner::kProgress);
  if (last_run) show_progress_data(2, progr);
  return result;
}
