// newt_license.h - the license screen's file reading and box size, exposed
// for tests.
#ifndef CVN_NEWT_LICENSE_H
#define CVN_NEWT_LICENSE_H

#include <cstddef>
#include <string>

/// The largest license file that the screen shows: 1 MiB (1,048,576 bytes).
/// A file up to this size is shown whole; a larger one is refused rather
/// than shown cut, so that no one is asked to accept part of a license.
/// newt's text box takes a 5 MB text in about 0.2 s, so the limit is safe.
inline constexpr std::size_t kLicenseMaxBytes = 1048576;

/// What read_license_text found.
enum class LicenseRead {
  kRead,        ///< the whole file is in `text`
  kUnreadable,  ///< the file cannot be opened or read; errno tells why
  kTooLarge,    ///< the file holds more than the limit; `text` is left empty
};

/// Reads the file `filename` into `text`, cut at its first NUL byte, when
/// it holds at most `limit` bytes.  At most `limit` + 1 bytes are read, so
/// that a pipe or a /proc file is measured as well as a regular file.  A
/// read error after the open counts as unreadable: no part of a file is
/// taken for the whole.
LicenseRead read_license_text(const char *filename, std::string &text,
                              std::size_t limit = kLicenseMaxBytes);

/// Size of the license text box on a screen of `cols` x `rows`.
struct LicenseBox {
  int width;
  int height;
};
/// The box is as wide as the screen up to 64 columns and leaves 14 rows for
/// the frame, the gap and the buttons; at least 1 row high, so that a screen
/// of 14 rows or fewer still gets a box that scrolls line by line.
LicenseBox license_box_size(int cols, int rows);

#endif  // CVN_NEWT_LICENSE_H
