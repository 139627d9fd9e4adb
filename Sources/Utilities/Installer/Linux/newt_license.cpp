// The license agreement screen: the license file in a scrolling text box
// above an accept/decline button row.
#include "newt_license.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "i18n.h"
#include "instnewt.h"
#include "newt_form.h"
#include "newt_screen.h"

int read_license_text(const char *filename, std::string &text) {
  FILE *file = std::fopen(filename, "r");
  if (file == nullptr) return -1;
  std::vector<char> buffer(kLicenseMaxBytes);
  const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file);
  std::fclose(file);  // a short count or a read error is not reported
  // The text ends at the first NUL byte, as a C string would.
  const auto end = std::find(buffer.begin(), buffer.begin() + static_cast<long>(n), '\0');
  text.assign(buffer.begin(), end);
  return 0;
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
  if (read_license_text(filename, text) != 0)
    Error(1, _("Could not read %s: %s\n"), filename, std::strerror(errno));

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
