// Drives the command runner or the progress runner on the commands given on
// the command line, optionally inside the text UI, and prints the results
// once the text UI has ended.  Used by the terminal tests; never installed.
//
//   runner_driver [--tui [--wait] [--hold]] [--log FILE] exec [--indicator] [--message TEXT] CMD
//   runner_driver [--tui [--wait] [--hold]] [--log FILE] progress [--action N] CMD [CMD2]
//
// "progress" with two commands runs them as the two runs of one operation,
// as an upgrade does.  In the text UI, --wait shows "Press a key to start"
// and runs only after a key, so that a test watches the screen from the
// first frame on; --hold keeps the text UI up after the runs, showing "Runs
// finished" until a key is pressed, so that a test can look at the screen
// the runs left behind.
#include <newt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "instnewt.h"
#include "misc.h"
#include "misc_progress_window.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: runner_driver [--tui [--wait] [--hold]] [--log FILE] exec [--indicator] "
               "[--message TEXT] CMD\n"
               "       runner_driver [--tui [--wait] [--hold]] [--log FILE] progress "
               "[--action N] CMD [CMD2]\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  bool tui = false, wait = false, hold = false, indicator = false;
  std::string log_file, mode;
  const char *message = nullptr;
  installAction act = ACTION_INSTALL;
  std::vector<std::string> commands;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--tui") {
      tui = true;
    } else if (arg == "--wait") {
      wait = true;
    } else if (arg == "--hold") {
      hold = true;
    } else if (arg == "--log" && has_value) {
      log_file = argv[++i];
    } else if (arg == "--indicator") {
      indicator = true;
    } else if (arg == "--message" && has_value) {
      message = argv[++i];
    } else if (arg == "--action" && has_value) {
      act = static_cast<installAction>(std::atoi(argv[++i]));
    } else if (mode.empty() && (arg == "exec" || arg == "progress")) {
      mode = arg;
    } else if (!mode.empty()) {
      commands.push_back(arg);
    } else {
      return usage();
    }
  }
  const std::size_t max_commands = mode == "exec" ? 1 : 2;
  if (mode.empty() || commands.empty() || commands.size() > max_commands) return usage();
  if (!log_file.empty()) log_path = log_file.data();

  if (tui) {
    newtInit();
    newtCls();
    innewt = 1;
    if (wait) {
      newtDrawRootText(0, 0, "Press a key to start");
      newtRefresh();
      newtWaitForKey();
      newtCls();
    }
  }

  std::vector<int> results;
  char *output = nullptr;
  if (mode == "exec") {
    results.push_back(
        execCmd3(commands[0].c_str(), &output, indicator ? progress_func : nullptr, message));
  } else {
    progress = progress_data{};
    progress.num_parts = static_cast<int>(commands.size());
    progress.action = act;
    const std::string title =
        std::string("Please wait while ") + get_action_name(act) + " is in progress";
    progress.data = winSimpleProgress(title.c_str());
    for (std::size_t part = 0; part < commands.size(); ++part) {
      progress.part = static_cast<int>(part);
      progress.progress = 0;
      progress.done = 0;
      progress.message[0] = '\0';
      results.push_back(exec_with_progress(commands[part].c_str(), &progress, nullptr, 0));
    }
    release_simple_progress(progress.data);
    progress.data = nullptr;
  }

  if (tui) {
    if (hold) {
      newtDrawRootText(0, 0, "Runs finished");
      newtRefresh();
      newtWaitForKey();
    }
    newtFinished();
    innewt = 0;
  }

  for (std::size_t i = 0; i < results.size(); ++i) std::printf("result %zu: %d\n", i, results[i]);
  if (mode == "exec") {
    std::printf("output: %s\n", output != nullptr ? output : "(none)");
  } else {
    std::printf("progress: %d\n", progress.progress);
    std::printf("message: %s\n", progress.message);
  }
  std::free(output);
  return 0;
}
