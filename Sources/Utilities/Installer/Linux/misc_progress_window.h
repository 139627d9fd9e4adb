// misc_progress_window.h - the calls through which the progress runner drives
// its window.  They are the toolkit's prepStart, prepUpdate and prepStop; a
// test may put recorders in their place to follow the window without a
// terminal.
#ifndef CVN_MISC_PROGRESS_WINDOW_H
#define CVN_MISC_PROGRESS_WINDOW_H

struct ProgressWindowCalls {
  void (*start)(long long full_value, const char *title);
  void (*update)(long long amount);
  void (*stop)();
};

/// The calls show_progress_data makes.
extern ProgressWindowCalls progress_window_calls;

/// Whether the preparation bar (prepStart) is open.
bool preparation_bar_open();

/// Releases what winSimpleProgress returned (NULL is allowed): destroys its
/// form, then frees the record.
void release_simple_progress(void *data);

#endif  // CVN_MISC_PROGRESS_WINDOW_H
