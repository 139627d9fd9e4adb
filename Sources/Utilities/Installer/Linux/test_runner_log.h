// test_runner_log.h - a log file for one test: log_path points at a fresh
// file in a temporary directory while the object lives, and the entries
// written to it can be read back without their time stamps.
#ifndef CVN_TEST_RUNNER_LOG_H
#define CVN_TEST_RUNNER_LOG_H

#include <regex>
#include <string>
#include <vector>

#include "misc.h"
#include "test_tempdir.h"

class TestLog {
 public:
  TestLog() : saved_(log_path), path_(dir_ / "install.log") { log_path = path_.data(); }
  ~TestLog() { log_path = saved_; }
  TestLog(const TestLog &) = delete;
  TestLog &operator=(const TestLog &) = delete;

  const TempDir &dir() const { return dir_; }
  std::string text() const { return TempDir::read(path_); }

  /// The message of every entry, in order; text before the first stamp is
  /// dropped.
  std::vector<std::string> entries() const {
    static const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d{4}: )");
    const std::string all = text();
    std::vector<std::string> result;
    auto it = std::sregex_iterator(all.begin(), all.end(), stamp);
    for (; it != std::sregex_iterator(); ++it) {
      const std::size_t begin = static_cast<std::size_t>(it->position() + it->length());
      auto next = std::next(it);
      const std::size_t end =
          next == std::sregex_iterator() ? all.size() : static_cast<std::size_t>(next->position());
      result.push_back(all.substr(begin, end - begin));
    }
    return result;
  }

 private:
  TempDir dir_;
  char *saved_;
  std::string path_;
};

#endif  // CVN_TEST_RUNNER_LOG_H
