// The license agreement screen: the license file in a scrolling text box
// above an accept/decline button row.
#include "newt_license.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "i18n.h"
#include "instnewt.h"
#include "newt_form.h"
#include "newt_screen.h"

LicenseRead read_license_text(const char *filename, std::string &text, std::size_t limit) {
  text.clear();
  FILE *file = std::fopen(filename, "r");
  if (file == nullptr) return LicenseRead::kUnreadable;
  // Read in pieces of 64 KiB straight into the text, until the end or until
  // one byte past the limit tells that the file is too large: a small file
  // takes no large buffer, and a pipe or a /proc file is measured by what
  // it gives.
  constexpr std::size_t kPiece = 64 * 1024;
  std::string read;
  bool failed = false;
  while (read.size() <= limit) {
    const std::size_t have = read.size();
    const std::size_t want = std::min(kPiece, limit + 1 - have);
    read.resize(have + want);
    const std::size_t n = std::fread(&read[have], 1, want, file);
    read.resize(have + n);
    if (n < want) {
      failed = std::ferror(file) != 0;
      break;
    }
  }
  const int error = errno;
  std::fclose(file);
  if (failed) {
    errno = error;
    return LicenseRead::kUnreadable;
  }
  if (read.size() > limit) return LicenseRead::kTooLarge;
  // The text ends at the first NUL byte, as a C string would.
  const std::size_t nul = read.find('\0');
  if (nul != std::string::npos) read.resize(nul);
  text = std::move(read);
  return LicenseRead::kRead;
}

LicenseBox license_box_size(int cols, int rows) {
  return {std::min(cols, 64), std::max(rows - 14, 1)};
}

newtGrid licenseButtons(int width, newtComponent *accept, newtComponent *exit) {
  return installButtonsWithTxt(width, accept, exit, _(" Accept "), _(" Decline "));
}

newtGrid cepButtons(int width, newtComponent *accept, newtComponent *exit) {
  return installButtonsWithTxt(width, accept, exit, _(" Agree "), _(" Disagree "));
}

int scrAgreement(const char *title, int def_butt, const char *filename, AGRT_MODE mode) {
  if (!innewt) return 1;  // no file is opened unattended

  // The file is read before any component exists, so that the error path
  // leaves nothing half built behind it.
  std::string text;
  switch (read_license_text(filename, text)) {
    case LicenseRead::kRead:
      break;
    case LicenseRead::kUnreadable:
      Error(1, _("Could not read %s: %s\n"), filename, std::strerror(errno));
    case LicenseRead::kTooLarge:
      // Never a screen that asks to accept a cut text.
      Error(1,
            _("The license file %s was not shown: it is larger than %d bytes, the largest "
              "license that the installer shows in full."),
            filename, static_cast<int>(kLicenseMaxBytes));
  }

  newtComponent accept = nullptr, decline = nullptr;
  newtGrid buttons = mode == AGRT_LIC ? licenseButtons(width, &accept, &decline)
                                      : cepButtons(width, &accept, &decline);

  int cols = 0, rows = 0;
  newtGetScreenSize(&cols, &rows);
  const LicenseBox size = license_box_size(cols, rows);
  newtComponent box = newtTextbox(0, 0, size.width, size.height, NEWT_FLAG_SCROLL | NEWT_FLAG_WRAP);
  newtTextboxSetText(box, text.c_str());

  newtGrid grid = newtCreateGrid(1, 2);
  newtGridSetField(grid, 0, 0, NEWT_GRID_COMPONENT, box, 0, 0, 0, 0, NEWT_ANCHOR_LEFT, 0);
  place_button_row(grid, 1, buttons);
  newtComponent form = open_grid_window(grid, title);
  OpenForm screen(form);

  newtFormSetCurrent(form, def_butt == 1 ? accept : decline);
  return run_form(form) == decline ? 0 : 1;
}
