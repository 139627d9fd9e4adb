// The progress bar window of the backend runs and its placeholder.  Only one
// progress window exists at a time; it takes no input and stays on the screen
// until prepStop.
#include <cstdio>
#include <cstdlib>

#include "i18n.h"
#include "instnewt.h"
#include "misc_progress_window.h"
#include "newt_form.h"

namespace {
newtComponent prepScale = nullptr;
newtComponent prepForm = nullptr;

// The amount the bar was last set to, valid while `shown` is true.  A backend
// reports far more progress lines than the bar has distinct values; setting
// the same amount again would draw nothing new, so that line costs no screen
// update.
struct {
  bool shown = false;
  long long amount = 0;
} bar;
}  // namespace

void prepStart(long long fullValue, const char *title) {
  if (!innewt) {
    std::puts(title);
    std::fflush(stdout);
    return;
  }
  newtCenteredWindow(50, 3, title);
  prepScale = newtScale(1, 1, 48, fullValue);
  prepForm = toolkit_form();
  newtFormAddComponent(prepForm, prepScale);
  bar.shown = false;
  newtDrawForm(prepForm);
  newtRefresh();
}

void prepUpdate(long long amount) {
  if (!innewt || prepScale == nullptr) return;
  if (bar.shown && bar.amount == amount) return;
  newtScaleSet(prepScale, static_cast<unsigned long long>(amount));
  newtRefresh();
  bar.shown = true;
  bar.amount = amount;
}

void prepStop(void) {
  // Without an open progress window there is nothing to destroy, and popping
  // would take away some other window.
  if (!innewt || prepForm == nullptr) return;
  newtFormDestroy(prepForm);
  newtPopWindow();
  prepForm = nullptr;
  prepScale = nullptr;
  bar.shown = false;
}

bool preparation_bar_open() { return prepForm != nullptr; }

progWinData *winSimpleProgress(const char *title) {
  if (!innewt) {
    if (title != nullptr) {
      std::puts(title);
      std::fflush(stdout);
    }
    return nullptr;
  }
  auto *data = static_cast<progWinData *>(std::calloc(1, sizeof(progWinData)));
  if (data == nullptr) Error(1, _("Memory allocation failed"));
  data->form = toolkit_form();
  newtDrawForm(data->form);
  newtRefresh();
  return data;
}

void release_simple_progress(void *data) {
  auto *placeholder = static_cast<progWinData *>(data);
  if (placeholder == nullptr) return;
  newtFormDestroy(placeholder->form);
  std::free(placeholder);
}
