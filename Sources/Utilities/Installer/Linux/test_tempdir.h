// test_tempdir.h - a temporary directory for a test, removed with its contents.
#ifndef CVN_TEST_TEMPDIR_H
#define CVN_TEST_TEMPDIR_H

#include <filesystem>
#include <fstream>
#include <string>

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cvn-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }

  /// Creates a regular file (and its directories) holding `content`.
  std::string write(const std::string &name, const std::string &content = "") const {
    const std::string full = *this / name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << content;
    return full;
  }
  std::string mkdir(const std::string &name) const {
    const std::string full = *this / name;
    std::filesystem::create_directories(full);
    return full;
  }
  /// The whole content of a file, "" when it does not exist.
  static std::string read(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
};

#endif  // CVN_TEST_TEMPDIR_H
