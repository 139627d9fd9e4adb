// Dialogs that report package problems: dependency conflicts read from a
// report file, and packages the installation medium lacks.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "i18n.h"
#include "instnewt.h"
#include "misc.h"
#include "misc_report_text.h"
#include "newt_fit.h"
#include "newt_form.h"
#include "newt_screen.h"

namespace {
// Rows a report box or the missing-package list shows before it scrolls.
constexpr int kListRows = 6;

// A text reflowed at 60 columns (give or take 5) in a wrapping text box of
// its own rows, at most `max_rows` (0: no limit), scrolling beyond them.
newtComponent reflowed_box(const char *text, int max_rows) {
  const ReflowedText reflowed(text, 60, 5, 5);
  return reflowed.box(max_rows > 0 ? std::min(reflowed.rows(), max_rows) : reflowed.rows());
}
}  // namespace

newtComponent layoutTextFromFile(FILE *file) {
  char *trimmed = readTrimmedLines(file);
  if (trimmed == nullptr) return nullptr;
  std::string text(trimmed);
  std::free(trimmed);
  fold_blank_lines(text);
  if (!innewt) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return nullptr;
  }
  return reflowed_box(text.c_str(), kListRows);
}

int depDialog(FILE *file, int *retry) {
  newtComponent report = layoutTextFromFile(file);
  if (!innewt) return 0;

  newtComponent explanation = reflowed_box(
      _("Installing Kestrix Containers on your system will cause dependency conflicts listed "
        "below. This happens when installing Kestrix Containers on unsupported Linux "
        "distribution."),
      0);
  newtComponent skip = nullptr, again = nullptr, abort = nullptr;
  newtGrid buttons = newtButtonBar(newt_text(_("Skip  ")), &skip, newt_text(_("Try again")),
                                   &again, newt_text(_("Abort")), &abort, nullptr);
  newtGrid grid = newtCreateGrid(1, 3);
  newtGridSetField(grid, 0, 0, NEWT_GRID_COMPONENT, explanation, 0, 0, 0, 0, NEWT_ANCHOR_LEFT, 0);
  if (report != nullptr)
    newtGridSetField(grid, 0, 1, NEWT_GRID_COMPONENT, report, 0, 1, 0, 0, 0, 0);
  newtGridSetField(grid, 0, 2, NEWT_GRID_SUBGRID, buttons, 0, 1, 0, 0, 0, NEWT_GRID_FLAG_GROWX);
  OpenForm screen(open_grid_window(grid, _("Dependency conflict")));
  newtFormSetCurrent(screen.get(), abort);
  const newtComponent answer = run_form(screen.get());
  if (answer == abort) return 1;
  if (answer == again && retry != nullptr) *retry = 1;
  return 0;
}

void missedPackages(const char *const *lines) {
  int count = 0;
  while (lines != nullptr && lines[count] != nullptr) ++count;
  if (!innewt) {
    for (int i = 0; i < count; ++i) std::fprintf(stderr, "missedPackages[%d]:%s\n", i, lines[i]);
    std::fflush(stderr);
    return;
  }
  // An empty list shows the message alone: a list box of no rows would be
  // a frame around nothing.
  newtComponent list = nullptr;
  if (count > 0) {
    list = newtListbox(-1, -1, std::min(count, kListRows), count > kListRows ? NEWT_FLAG_SCROLL : 0);
    for (int i = 0; i < count; ++i)
      newtListboxAppendEntry(list, lines[i], reinterpret_cast<void *>(static_cast<std::intptr_t>(i)));
  }
  baseDialog(_("Error"),
             _("The packages listed below are required for Kestrix Containers installation but "
               "are omitted from your installation media. Please ensure that you have received "
               "your installation packages from Corvane and restart installation."),
             nullptr, list, _("Exit"), nullptr, 0);
}
