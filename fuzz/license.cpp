// Fuzz target: the license file as the license screen loads it (whole up
// to the limit, refused beyond it), and the size of its text box on a
// screen of any size.
//
// Input: bytes 0 to 3 are the screen's columns and rows (0 to 65535 each,
// as a terminal reports them), byte 4 how often the rest is repeated (1 to
// 256 times, so that a short input makes a file longer than the screen
// reads); the rest is the file's content.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "fuzz_check.h"
#include "newt_license.h"

namespace {

// The license file: a file in memory, rewritten for each input and opened
// by its name under /proc/self/fd.
class LicenseFile {
 public:
  LicenseFile() : fd_(memfd_create("license", 0)) {
    FUZZ_CHECK(fd_ >= 0);
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~LicenseFile() { close(fd_); }
  LicenseFile(const LicenseFile &) = delete;
  LicenseFile &operator=(const LicenseFile &) = delete;

  const char *write(const std::string &content) {
    FUZZ_CHECK(ftruncate(fd_, 0) == 0);
    std::size_t done = 0;
    while (done < content.size()) {
      const ssize_t n = pwrite(fd_, content.data() + done, content.size() - done,
                               static_cast<off_t>(done));
      FUZZ_CHECK(n > 0);
      done += static_cast<std::size_t>(n);
    }
    return path_.c_str();
  }

 private:
  int fd_;
  std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 5) return 0;
  const int cols = data[0] << 8 | data[1];
  const int rows = data[2] << 8 | data[3];
  const LicenseBox box = license_box_size(cols, rows);
  FUZZ_CHECK(box.width == std::min(cols, 64));
  FUZZ_CHECK(box.height >= 1);
  FUZZ_CHECK(box.height == std::max(rows - 14, 1));

  const std::size_t repeat = 1 + static_cast<std::size_t>(data[4]);
  const std::string unit(reinterpret_cast<const char *>(data + 5), size - 5);
  std::string content;
  for (std::size_t i = 0; i < repeat; ++i) content += unit;

  static LicenseFile file;
  // The real limit, and a small one that short inputs pass as often.
  for (const std::size_t limit : {kLicenseMaxBytes, std::size_t{4096}}) {
    std::string text = "left over";
    const LicenseRead result = read_license_text(file.write(content), text, limit);
    if (content.size() > limit) {
      // Larger than the limit: refused, nothing of it kept.
      FUZZ_CHECK(result == LicenseRead::kTooLarge);
      FUZZ_CHECK(text.empty());
      continue;
    }
    // The screen shows the whole file, up to a NUL.
    FUZZ_CHECK(result == LicenseRead::kRead);
    FUZZ_CHECK(text == content.substr(0, content.find('\0')));
  }
  return 0;
}
