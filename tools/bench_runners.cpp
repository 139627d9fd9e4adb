// Benchmark of the two runners against `generator | cat >/dev/null` on the
// same stream, and of the package progress window against a bare loop; run
// on demand, never by the tests.
//
//   bench_runners [--tui] [--quick] [--report FILE] [--screen CMD]
//                 [progress|packages|command|all]
//
// progress: the progress runner on 100,000 and 1,000,000 progress lines of
//   rising percentages, alone and each followed by 9 other lines.  Without
//   --tui the runner works unattended; with --tui it draws its bar (run it in
//   an 80x25 terminal: tools/bench_runners_tui.sh does that in tmux).
// packages: 1,000,000 events of a package engine sent through the record's
//   `f` as an engine sends them: 1,000 packages, each a start (type 4: name,
//   size text, summary, length 1) and 1,000 steps (type 5: amount 1..1000 of
//   1000).  Timed against the bare loop: the same events, generated the same
//   way, sent through a function pointer to a function that does nothing.
//   With --tui the window draws them (tools/bench_runners_tui.sh, 80x25);
//   after each timed run the program checks that the terminal shows the last
//   values: the last package's name and 100% on both bars, as label and as
//   the text inside the bar.  It waits until the terminal has taken in all
//   output (it asks for the cursor position and reads the answer: a terminal
//   answers in the order of what it was sent), then runs CMD of --screen,
//   which prints the screen as text (the script passes tmux capture-pane).
//   Without --screen the screen is not checked.  Without --tui there is no
//   window (winProgress prints its title and returns NULL): the same events
//   then go to showProgress with that NULL record, as an engine without a
//   window record would send them, with standard output sent to /dev/null
//   for the loop (each package start prints the package's name); that times
//   the unattended path, and the bars are reported as not drawn.
// command: the command runner on 10 MB and 100 MB of output with the log on;
//   throughput and the growth of the peak resident memory of this process.
// --quick runs only the smaller sizes (100,000 events for packages).
// --report appends the figures to FILE instead of printing them (with --tui,
// standard output is the screen).
//
// The generator is this program itself:
//   bench_runners generate progress N [mixed] | generate bytes N
// and each size of the command runner is measured in a process of its own:
//   bench_runners measure-command BYTES
#include <fcntl.h>
#include <newt.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "instnewt.h"
#include "misc.h"
#include "misc_progress_window.h"

namespace {

// ---- The generator -------------------------------------------------------

// Writes the stream through one large buffer with its numbers formatted by
// hand, so that the generator costs little next to the runner and cat.
int generate_progress(long lines, bool mixed) {
  std::string others;
  for (int k = 0; k < 9; ++k)
    others += "  unpacking file " + std::to_string(k) + " of the package into its place\n";
  const std::string total = std::to_string(lines);
  std::vector<char> buffer(1 << 20);
  std::size_t used = 0;
  auto put = [&](const char *text, std::size_t n) {
    if (used + n > buffer.size()) {
      std::fwrite(buffer.data(), 1, used, stdout);
      used = 0;
    }
    std::memcpy(buffer.data() + used, text, n);
    used += n;
  };
  for (long i = 0; i < lines; ++i) {
    char line[96];
    const long percent = (i + 1) * 100 / lines;
    int n = std::snprintf(line, sizeof line, "[%3ld%%] Installing package ", percent);
    n = static_cast<int>(std::to_chars(line + n, line + sizeof line, i + 1).ptr - line);
    line[n++] = ' ';
    line[n++] = 'o';
    line[n++] = 'f';
    line[n++] = ' ';
    std::memcpy(line + n, total.data(), total.size());
    n += static_cast<int>(total.size());
    line[n++] = '\n';
    put(line, static_cast<std::size_t>(n));
    if (mixed) put(others.data(), others.size());
  }
  std::fwrite(buffer.data(), 1, used, stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int generate_bytes(long long bytes) {
  std::string block;
  while (block.size() < (1u << 16))
    block += "the quick brown fox jumps over the lazy dog 0123456789\n";
  block.resize(1u << 16);
  for (long long left = bytes; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<long long>(left, block.size()));
    if (std::fwrite(block.data(), 1, n, stdout) != n) return 1;
    left -= static_cast<long long>(n);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// ---- Measuring -----------------------------------------------------------

std::string self_path;

double seconds_of(auto &&run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double cat_seconds(const std::string &generator) {
  const std::string cmd = generator + " | cat >/dev/null";
  return seconds_of([&] {
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", cmd.c_str());
  });
}

// A value of /proc/self/status in KiB ("VmRSS", "VmHWM").
long status_kib(const char *key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(in, line))
    if (line.compare(0, prefix.size(), prefix) == 0) return std::atol(line.c_str() + prefix.size());
  return -1;
}

// Starts a new peak of the resident memory at the current size.
bool reset_peak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

std::vector<std::string> report;  // written out once the text UI has ended
std::string report_file;          // empty: standard output

void flush_report() {
  FILE *out = report_file.empty() ? stdout : std::fopen(report_file.c_str(), "a");
  if (out == nullptr) return;
  for (const auto &line : report) std::fprintf(out, "%s\n", line.c_str());
  report.clear();
  if (out != stdout) std::fclose(out);
  std::fflush(stdout);
}

void say(const char *format, auto... args) {
  char line[512];
  std::snprintf(line, sizeof line, format, args...);
  report.push_back(line);
  if (!innewt) flush_report();
}

// ---- The benchmarks ------------------------------------------------------

constexpr double kGaugeMicroseconds = 7.6;

void bench_progress(long lines, bool mixed, bool tui) {
  const std::string generator =
      self_path + " generate progress " + std::to_string(lines) + (mixed ? " mixed" : "");
  const std::string cat_cmd = generator + " | cat >/dev/null";
  // cat and the runner take turns, so that a busy moment of the machine
  // does not fall on one of them only; the best time of each counts.
  const int repeat = lines >= 1000000 ? 3 : 5;
  double cat = 1e300, runner = 1e300;
  int result = 0;
  for (int i = 0; i < repeat; ++i) {
    cat = std::min(cat, seconds_of([&] {
                     if (std::system(cat_cmd.c_str()) != 0)
                       std::fprintf(stderr, "failed: %s\n", cat_cmd.c_str());
                   }));
    runner = std::min(runner, seconds_of([&] {
                        progress.num_parts = 1;
                        progress.part = 0;
                        progress.progress = 0;
                        progress.message[0] = '\0';
                        result = exec_with_progress(generator.c_str(), &progress, nullptr, 0);
                      }));
  }
  const double over_us = (runner - cat) / static_cast<double>(lines) * 1e6;
  const double runner_us = runner / static_cast<double>(lines) * 1e6;
  say("progress %-5s %8ld lines%s: cat %7.3f s, runner %7.3f s, ratio %5.2f, "
      "%+.3f us/line over cat, %.3f us/line, %.1fx a %.1f us/line gauge (result %d, bar %d)",
      tui ? "tui" : "plain", lines, mixed ? " +9 others" : "          ", cat, runner, runner / cat,
      over_us, runner_us, kGaugeMicroseconds / runner_us, kGaugeMicroseconds, result,
      progress.progress);
}

void bench_command(long long bytes) {
  char dir_template[] = "/tmp/cvn-bench-XXXXXX";
  if (mkdtemp(dir_template) == nullptr) return;
  std::string log = std::string(dir_template) + "/install.log";
  log_path = log.data();
  const std::string generator = self_path + " generate bytes " + std::to_string(bytes);
  const double cat = cat_seconds(generator);

  const bool peak_reset = reset_peak();
  const long rss_before = status_kib("VmRSS");
  char *output = nullptr;
  int result = 0;
  const double runner = seconds_of([&] { result = execCmd2(generator.c_str(), &output); });
  const long peak = status_kib("VmHWM");
  const bool whole = output != nullptr && std::strlen(output) == static_cast<std::size_t>(bytes);
  std::free(output);
  const double log_mb = static_cast<double>(std::filesystem::file_size(log)) / 1e6;
  std::filesystem::remove_all(dir_template);
  log_path = nullptr;

  const double mb = static_cast<double>(bytes) / 1e6;
  const double growth_mib = static_cast<double>(peak - rss_before) / 1024.0;
  const double allowed_mib = static_cast<double>(bytes) / 1048576.0 + 4.0;
  say("command %5.0f MB: cat %6.3f s, runner %6.3f s = %6.1f MB/s, log %.1f MB; peak memory "
      "+%.1f MiB (allowed %.1f%s)%s (result %d)",
      mb, cat, runner, mb / runner, log_mb, growth_mib, allowed_mib,
      peak_reset ? "" : ", peak not reset", whole ? "" : ", OUTPUT INCOMPLETE", result);
}

// ---- The package progress window ------------------------------------------

constexpr long kStepsPerPackage = 1000;

// Where the bare loop sends its events: nothing.
void ignore_event(int, progWinData *, unsigned long long, unsigned long long, int, const char *,
                  const char *, const char *) {}

// Sends the events of `packages` packages to `f` with `data`, as a package
// engine does: a start with the package's name, size text and summary, then
// its steps 1..kStepsPerPackage of kStepsPerPackage.
void send_package_events(showProgressFn f, progWinData *data, long packages) {
  // Read back through a volatile, `f` is a value the compiler cannot know:
  // the bare loop keeps its calls and the text it formats for them.
  showProgressFn volatile target = f;
  f = target;
  char name[32], size[32], summary[160];
  for (long package = 1; package <= packages; ++package) {
    std::snprintf(name, sizeof name, "package-%04ld", package);
    std::snprintf(size, sizeof size, "%ld.%ld MB", package % 97 + 1, package % 10);
    std::snprintf(summary, sizeof summary,
                  "Files of package %ld of the benchmark, a summary long enough to run onto "
                  "the second row of its cell",
                  package);
    f(4, data, 0, 0, 1, name, size, summary);
    for (long step = 1; step <= kStepsPerPackage; ++step)
      f(5, data, static_cast<unsigned long long>(step), kStepsPerPackage, 0, nullptr, nullptr,
        nullptr);
  }
}

std::string screen_command;  // --screen: prints the terminal's screen as text

// Waits until the terminal has taken in all that was written to it: asks for
// the cursor position and reads the answer, which a terminal sends only after
// it has dealt with everything written before the question.  Standard input
// is the terminal in the raw mode of the text UI, so the answer comes
// unechoed and without waiting for a line end.
bool terminal_caught_up() {
  static const char question[] = "\033[6n";
  if (write(STDOUT_FILENO, question, sizeof question - 1) != sizeof question - 1) return false;
  std::string answer;
  while (answer.empty() || answer.back() != 'R') {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    char c = 0;
    if (answer.size() > 32 || poll(&in, 1, 5000) != 1 || read(STDIN_FILENO, &c, 1) != 1)
      return false;
    answer += c;
  }
  return true;
}

std::vector<std::string> screen_lines() {
  std::vector<std::string> lines;
  FILE *in = popen(screen_command.c_str(), "r");
  if (in == nullptr) return lines;
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, in) != nullptr) {
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  pclose(in);
  return lines;
}

// The first word after `text` on the first line that holds it, or on the
// line `below` rows under that one; "" when there is none.
std::string word_after(const std::vector<std::string> &lines, const std::string &text,
                       int below = 0) {
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const std::size_t at = lines[row].find(text);
    if (at == std::string::npos) continue;
    if (row + static_cast<std::size_t>(below) >= lines.size()) return "";
    const std::string &line = lines[row + static_cast<std::size_t>(below)];
    std::size_t start = below == 0 ? at + text.size() : 0;
    // Below the caption: the bar's own text, between the window's frame.
    if (below != 0) start = line.find_first_of("0123456789", start);
    start = line.find_first_not_of(' ', start);
    if (start == std::string::npos) return "";
    return line.substr(start, line.find(' ', start) - start);
  }
  return "";
}

// Whether the terminal shows what the last events left: the last package's
// name, and 100% as the label and as the text inside each bar.  `seen` tells
// what it shows.
bool screen_shows_last_values(long packages, std::string &seen) {
  if (!terminal_caught_up()) {
    seen = "the terminal did not answer";
    return false;
  }
  const std::vector<std::string> lines = screen_lines();
  char name[32];
  std::snprintf(name, sizeof name, "package-%04ld", packages);
  const std::string shown_name = word_after(lines, "Name:");
  const std::string package_label = word_after(lines, "Package progress");
  const std::string package_bar = word_after(lines, "Package progress", 1);
  const std::string overall_label = word_after(lines, "Overall progress");
  const std::string overall_bar = word_after(lines, "Overall progress", 1);
  seen = "name \"" + shown_name + "\", package bar \"" + package_label + "\"/\"" + package_bar +
         "\", overall bar \"" + overall_label + "\"/\"" + overall_bar + "\"";
  return shown_name == name && package_label == "100%" && package_bar == "100%" &&
         overall_label == "100%" && overall_bar == "100%";
}

// Bytes and write calls this process has made so far (/proc/self/io).
struct Written {
  long long bytes = 0;
  long long calls = 0;
};
Written written() {
  std::ifstream in("/proc/self/io");
  Written result;
  std::string key;
  long long value = 0;
  while (in >> key >> value) {
    if (key == "wchar:") result.bytes = value;
    if (key == "syscw:") result.calls = value;
  }
  return result;
}

void bench_packages(long events, bool tui) {
  const long packages = events / kStepsPerPackage;
  events = packages * kStepsPerPackage;
  // The bare loop and the window take turns; the best time of each counts.
  const int repeat = events >= 1000000 ? 3 : 5;
  double bare = 1e300, window = 1e300;
  int ended = 0;
  std::string seen;
  Written output;
  for (int i = 0; i < repeat; ++i) {
    bare =
        std::min(bare, seconds_of([&] { send_package_events(ignore_event, nullptr, packages); }));
    if (tui) {
      progWinData *data = winProgress("Installing packages");
      const Written before = written();
      window = std::min(window, seconds_of([&] { send_package_events(data->f, data, packages); }));
      const Written after = written();
      output = {after.bytes - before.bytes, after.calls - before.calls};
      if (!screen_command.empty()) {
        std::string shown;
        if (screen_shows_last_values(packages, shown))
          ++ended;
        else
          seen = shown;  // of a run that did not end on the last values
      }
      winProgressStop(data);
      continue;
    }
    // No window: the record is NULL, so the events go to the function the
    // record would have named.  The package names that the starts print
    // go to /dev/null.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved < 0 || null < 0) {
      say("packages plain: standard output cannot be sent to /dev/null");
      return;
    }
    dup2(null, STDOUT_FILENO);
    close(null);
    progWinData *data = winProgress("Installing packages");
    window =
        std::min(window, seconds_of([&] { send_package_events(showProgress, data, packages); }));
    winProgressStop(data);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
  }
  std::string verdict;
  if (!tui)
    verdict = "not drawn (the window needs the text UI)";
  else if (screen_command.empty())
    verdict = "not checked (no --screen)";
  else
    verdict = std::string(ended == repeat ? "yes" : "NO") + " (" + std::to_string(ended) + " of " +
              std::to_string(repeat) + " runs" + (ended == repeat ? "" : "; last seen: " + seen) +
              ")";
  const double over_ns = (window - bare) / static_cast<double>(events) * 1e9;
  say("packages %-5s %8ld events, %ld packages: bare %.4f s, %s %.4f s, %+.1f ns/event over the "
      "bare loop",
      tui ? "tui" : "plain", events, packages, bare, tui ? "window" : "no window", window, over_ns);
  if (tui)
    say("packages tui   terminal output of a run: %.2f MB in %lld writes", output.bytes / 1e6,
        output.calls);
  say("packages %-5s bars end on the last values: %s", tui ? "tui" : "plain", verdict.c_str());
}

}  // namespace

int main(int argc, char **argv) {
  self_path = std::filesystem::canonical("/proc/self/exe").string();
  if (argc == 3 && std::strcmp(argv[1], "measure-command") == 0) {
    bench_command(std::atoll(argv[2]));
    return 0;
  }
  if (argc >= 4 && std::strcmp(argv[1], "generate") == 0) {
    if (std::strcmp(argv[2], "progress") == 0)
      return generate_progress(std::atol(argv[3]), argc > 4 && std::strcmp(argv[4], "mixed") == 0);
    if (std::strcmp(argv[2], "bytes") == 0) return generate_bytes(std::atoll(argv[3]));
    return 2;
  }

  bool tui = false, quick = false;
  std::string what = "all";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--tui")
      tui = true;
    else if (arg == "--quick")
      quick = true;
    else if (arg == "--report" && i + 1 < argc)
      report_file = argv[++i];
    else if (arg == "--screen" && i + 1 < argc)
      screen_command = argv[++i];
    else if (arg == "progress" || arg == "packages" || arg == "command" || arg == "all")
      what = arg;
    else {
      std::fprintf(stderr,
                   "usage: bench_runners [--tui] [--quick] [--report FILE] [--screen CMD] "
                   "[progress|packages|command|all]\n");
      return 2;
    }
  }
  const bool run_progress = what == "progress" || what == "all";
  const bool run_packages = what == "packages" || what == "all";
  const bool run_command = what == "command" || what == "all";
  if (tui && (run_progress || run_packages)) {
    newtInit();
    newtCls();
    innewt = 1;
  }
  if (run_progress) {
    progress = progress_data{};
    progress.action = ACTION_INSTALL;
    progress.data = winSimpleProgress("Please wait while installing is in progress");
    std::vector<long> sizes = {100000};
    if (!quick) sizes.push_back(1000000);
    for (long lines : sizes)
      for (bool mixed : {false, true}) bench_progress(lines, mixed, tui);
    release_simple_progress(progress.data);
    progress.data = nullptr;
  }
  if (run_packages) {
    if (tui) newtCls();
    bench_packages(quick ? 100000 : 1000000, tui);
  }
  if (tui && (run_progress || run_packages)) {
    newtFinished();
    innewt = 0;
    flush_report();
  }
  if (run_command) {
    std::vector<long long> sizes = {10000000};
    if (!quick) sizes.push_back(100000000);
    // Each size in a fresh process: the peak memory then shows what the
    // runner needs, not what the allocator kept from an earlier case.
    for (long long bytes : sizes) {
      std::string cmd = self_path + " measure-command " + std::to_string(bytes);
      if (!report_file.empty()) cmd += " >> '" + report_file + "'";
      if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", cmd.c_str());
    }
  }
  return 0;
}
