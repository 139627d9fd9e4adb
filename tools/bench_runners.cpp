// Benchmark of the two runners against `generator | cat >/dev/null` on the
// same stream; run on demand, never by the tests.
//
//   bench_runners [--tui] [--quick] [--report FILE] [progress|command|all]
//
// progress: the progress runner on 100,000 and 1,000,000 progress lines of
//   rising percentages, alone and each followed by 9 other lines.  Without
//   --tui the runner works unattended; with --tui it draws its bar (run it in
//   an 80x25 terminal: tools/bench_runners_tui.sh does that in tmux).
// command: the command runner on 10 MB and 100 MB of output with the log on;
//   throughput and the growth of the peak resident memory of this process.
// --quick runs only the smaller sizes.  --report appends the figures to FILE
// instead of printing them (with --tui, standard output is the screen).
//
// The generator is this program itself:
//   bench_runners generate progress N [mixed] | generate bytes N
// and each size of the command runner is measured in a process of its own:
//   bench_runners measure-command BYTES
#include <newt.h>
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
    else if (arg == "progress" || arg == "command" || arg == "all")
      what = arg;
    else {
      std::fprintf(stderr,
                   "usage: bench_runners [--tui] [--quick] [--report FILE] "
                   "[progress|command|all]\n");
      return 2;
    }
  }
  if (what != "command") {
    if (tui) {
      newtInit();
      newtCls();
      innewt = 1;
    }
    progress = progress_data{};
    progress.action = ACTION_INSTALL;
    progress.data = winSimpleProgress("Please wait while installing is in progress");
    std::vector<long> sizes = {100000};
    if (!quick) sizes.push_back(1000000);
    for (long lines : sizes)
      for (bool mixed : {false, true}) bench_progress(lines, mixed, tui);
    std::free(progress.data);
    progress.data = nullptr;
    if (tui) {
      newtFinished();
      innewt = 0;
      flush_report();
    }
  }
  if (what != "progress") {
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
