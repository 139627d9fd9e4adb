// newt_license.h - the license screen's file reading and box size, exposed
// for tests.
#ifndef CVN_NEWT_LICENSE_H
#define CVN_NEWT_LICENSE_H

#include <cstddef>
#include <string>

/// The most bytes of the license file that the screen shows.
inline constexpr std::size_t kLicenseMaxBytes = 65535;

/// Reads the first kLicenseMaxBytes bytes of `filename` into `text`, cut at
/// the first NUL byte; a read error after the open keeps what was read.
/// 0 on success, -1 when the file cannot be opened (errno tells why).
int read_license_text(const char *filename, std::string &text);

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
