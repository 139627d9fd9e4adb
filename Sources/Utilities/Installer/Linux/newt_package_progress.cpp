// The package progress window: the package in work (name, size, summary),
// a package bar and an overall bar, each with its percentage.  It takes no
// input; a package engine moves it through showProgress events and closes
// it with winProgressStop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "i18n.h"
#include "instnewt.h"
#include "misc_package_percent.h"
#include "misc_progress_window.h"
#include "newt_form.h"

namespace {
// Width of both bars and of the block above them.
constexpr int kBarWidth = 60;

// What the window last showed.  An engine reports far more often than a
// percentage changes; an event that changes neither bar costs no drawing.
// One entry serves the usual single window; another record simply misses.
struct Shown {
  const progWinData *data = nullptr;
  unsigned long package = 0;
  unsigned long overall = 0;
};
Shown shown;

// Sending the screen to the terminal costs several times more than drawing
// it in memory.  Within a package the bars are always drawn, but sent at
// most once per interval while events come faster than that; a package's
// start and its 100% are sent at once, and so is any change after a quiet
// interval.  The terminal therefore lags behind only while events arrive
// within the interval, by what they moved, and any later refresh (the next
// event, the next window, newtWaitForKey) shows the bars as drawn.
constexpr std::chrono::milliseconds kRefreshInterval{20};
std::chrono::steady_clock::time_point last_refresh;

void refresh_now() {
  newtRefresh();
  last_refresh = std::chrono::steady_clock::now();
}

void refresh_paced(bool at_once) {
  if (at_once || std::chrono::steady_clock::now() - last_refresh >= kRefreshInterval)
    refresh_now();
}

// One captioned bar: the caption left, the percentage label right, on one
// row as wide as the bar under it.  Only an open window builds bars, so the
// text UI is running.
newtGrid createScaleBar(const char *text, int width, newtComponent *scale,
                        newtComponent *percent) {
  const int caption_length = static_cast<int>(std::strlen(text));
  newtGrid grid = newtCreateGrid(1, 2);
  newtGrid caption_row = newtCreateGrid(2, 1);
  newtComponent caption = newtTextbox(-1, -1, caption_length, 1, 0);
  newtTextboxSetText(caption, text);
  // A caption too long for the row starts the row instead of pushing the
  // label over the window's frame with a negative pad.
  const int gap = width - caption_length - 4;
  newtGridSetField(caption_row, 0, 0, NEWT_GRID_COMPONENT, caption, 0, 0, gap > 0 ? gap : 0, 0,
                   NEWT_ANCHOR_LEFT, 0);
  // TRANSLATORS: the percentage before the first update, four columns wide
  // like the "%3lu%%" figures that replace it.
  *percent = newtLabel(-1, -1, _("  0%"));
  newtGridSetField(caption_row, 1, 0, NEWT_GRID_COMPONENT, *percent, 0, 0, 0, 0,
                   NEWT_ANCHOR_RIGHT, 0);
  newtGridSetField(grid, 0, 0, NEWT_GRID_SUBGRID, caption_row, 0, 0, 0, 0, 0, 0);
  *scale = newtScale(-1, -1, width, 100);
  newtGridSetField(grid, 0, 1, NEWT_GRID_COMPONENT, *scale, 0, 0, 0, 0, 0, 0);
  return grid;
}

void show_percent(newtComponent scale, newtComponent label, unsigned long percent) {
  newtLabelSetText(label, percent_label(percent).c_str());
  newtScaleSet(scale, percent);
}

// newt draws in the window on top and closes the window on top.  The
// preparation bar (events 1 to 3) is a window of its own; preparing is over
// once the package window opens, a package starts or moves, or the window
// closes, so the bar is closed first: the package window then draws in its
// own place and closes itself, never the bar.
void end_preparation() {
  if (preparation_bar_open()) prepStop();
}

// The three captions of the info block, translated.
struct Captions {
  const char *text[3] = {_("Name:"), _("Size:"), _("Summary:")};
};

// The caption column's width on the screen: the widest caption's display
// columns.  The record's `len` keeps their byte length, which is larger for
// a caption with letters beyond ASCII.
int caption_columns() {
  int columns = 0;
  for (const char *caption : Captions().text) columns = std::max(columns, display_columns(caption));
  return columns;
}

// Width of the value column: what the block leaves beside the captions, so
// that the block is exactly as wide as the bars below it.
int value_columns() { return kBarWidth - 1 - caption_columns(); }
}  // namespace

long long transTotalSize(void) { return 1; }

progWinData *winProgress(const char *title) {
  const Captions captions;
  if (!innewt) {
    std::printf("%s\n", title);
    std::fflush(stdout);
    return nullptr;
  }
  auto *data = static_cast<progWinData *>(std::calloc(1, sizeof(progWinData)));
  if (data == nullptr) Error(1, _("Screwed up"));
  end_preparation();
  data->f = showProgress;
  for (const char *caption : captions.text)
    data->len = std::max(data->len, static_cast<int>(std::strlen(caption)));

  newtGrid info = newtCreateGrid(2, 3);
  newtComponent *values[] = {&data->name, &data->size, &data->summary};
  for (int row = 0; row < 3; ++row) {
    newtGridSetField(info, 0, row, NEWT_GRID_COMPONENT, newtLabel(-1, -1, captions.text[row]), 0, 0, 1,
                     0, NEWT_ANCHOR_LEFT, 0);
    *values[row] = row < 2 ? newtLabel(-1, -1, "")
                           : newtTextbox(-1, -1, std::max(value_columns(), 1), 2,
                                         NEWT_FLAG_WRAP);
    newtGridSetField(info, 1, row, NEWT_GRID_COMPONENT, *values[row], 0, 0, 0, 0,
                     NEWT_ANCHOR_LEFT, NEWT_GRID_FLAG_GROWY);
  }
  newtGrid grid = newtCreateGrid(1, 3);
  newtGridSetField(grid, 0, 0, NEWT_GRID_SUBGRID, info, 0, 0, 0, 0, 0, 0);
  newtGridSetField(grid, 0, 1, NEWT_GRID_SUBGRID,
                   createScaleBar(_("Package progress"), kBarWidth, &data->pkgscale,
                                  &data->pkgpercent),
                   0, 1, 0, 0, 0, 0);
  newtGridSetField(grid, 0, 2, NEWT_GRID_SUBGRID,
                   createScaleBar(_("Overall progress"), kBarWidth, &data->totalscale,
                                  &data->totalpercent),
                   0, 1, 0, 0, 0, 0);
  newtGridWrappedWindow(grid, newt_text(title));
  data->form = newtForm(nullptr, nullptr, 0);
  newtGridAddComponentsToForm(grid, data->form, 1);
  newtGridFree(grid, 1);
  newtDrawForm(data->form);
  refresh_now();
  shown = {data, 0, 0};
  return data;
}

void showProgress(int type, progWinData *data, unsigned long long amount,
                  unsigned long long total, int len, const char *name, const char *size,
                  const char *summary) {
  switch (type) {
    case 1:
      prepStart(static_cast<long long>(total), _("Preparing to install"));
      break;
    case 2:
      prepStop();
      break;
    case 3:
      prepUpdate(static_cast<long long>(amount));
      break;
    case 4:
      winProgressUpdate(data, len, name, size, summary);
      break;
    case 5:
      winProgressUpdatePkg(data, amount, total);
      break;
    default:
      break;
  }
}

void winProgressUpdate(progWinData *data, int len, const char *name, const char *size,
                       const char *summary) {
  if (!innewt) {
    std::printf("%s\n", name ? name : "");
    std::fflush(stdout);
    return;
  }
  if (data == nullptr) return;  // no window to draw in
  end_preparation();
  show_percent(data->pkgscale, data->pkgpercent, 0);
  data->curSize += data->oldSize;
  // A negative length is no length: it would otherwise count as 2^64 - n.
  data->oldSize = len > 0 ? static_cast<unsigned long long>(len) : 0;
  const unsigned long overall = overall_percent(
      data->curSize, 0, 0, static_cast<std::uint64_t>(transTotalSize()));
  show_percent(data->totalscale, data->totalpercent, overall);

  // Name and size fill their column: a long one is cut so that it stays
  // inside the window's frame, a short one covers the one before it (newt
  // redraws only the new text's width).
  const int columns = value_columns();
  newtLabelSetText(data->name, fit_to_columns(name, columns).c_str());
  newtLabelSetText(data->size, fit_to_columns(size, columns).c_str());

  // The summary is drawn over its cell by a form of its own and stays on
  // the screen until the next package's summary is drawn over it, in the
  // cell's place: after the caption column and its blank.
  newtComponent form = newtForm(nullptr, nullptr, 0);
  newtComponent text =
      newtTextbox(caption_columns() + 2, 3, std::max(columns - 1, 1), 2, NEWT_FLAG_WRAP);
  newtTextboxSetText(text, summary ? summary : "");
  newtFormAddComponent(form, text);
  newtDrawForm(form);
  refresh_now();
  newtFormDestroy(form);
  shown = {data, 0, overall};
}

void winProgressUpdatePkg(progWinData *data, unsigned long long amount, unsigned long long total) {
  if (!innewt || data == nullptr) return;
  end_preparation();
  const unsigned long package = package_percent(amount, total);
  const unsigned long overall = overall_percent(data->curSize, data->oldSize, package,
                                                static_cast<std::uint64_t>(transTotalSize()));
  const bool known = shown.data == data;
  if (known && shown.package == package && shown.overall == overall) return;
  if (!known || shown.package != package) show_percent(data->pkgscale, data->pkgpercent, package);
  if (!known || shown.overall != overall)
    show_percent(data->totalscale, data->totalpercent, overall);
  refresh_paced(package == 100);
  shown = {data, package, overall};
}

void winProgressStop(progWinData *data) {
  if (data == nullptr) return;
  if (shown.data == data) shown = {};
  end_preparation();
  newtFormDestroy(data->form);
  // Without the text UI (ended while the window was open) there is no
  // window left to remove; the record is freed all the same.
  if (innewt) newtPopWindow();
  std::free(data);
}
