// newt_screen.h - the smallest terminal the toolkit's screens need, and
// running a screen's form so that a terminal made smaller than that while
// the screen waits shows a request to enlarge it instead of a screen cut
// off at its edges.
#ifndef CVN_NEWT_SCREEN_H
#define CVN_NEWT_SCREEN_H

#include <newt.h>

/// The smallest terminal on which every screen shows whole: the license
/// window is 70 columns wide (a 64-column text box, its frame and margins),
/// and the tallest screen of fixed height (the action list) takes 12 rows,
/// which a centred window gets on 14 rows and on every larger screen.
inline constexpr int kMinScreenCols = 70;
inline constexpr int kMinScreenRows = 14;

/// Whether a terminal of `cols` x `rows` is large enough for the screens.
bool screen_has_room(int cols, int rows);

/// Runs `form`, made by toolkit_form, as newtRunForm does and returns what
/// newtRunForm would: the component that ended it, the form for F12, NULL
/// for Escape and other hot keys.  When the terminal is resized to less
/// than the screens need, the
/// form stops taking keys: a window over the whole terminal asks to enlarge
/// it, every key is ignored, and once the terminal is large enough again
/// the screen comes back as it was and takes keys again.
newtComponent run_form(newtComponent form);

#endif  // CVN_NEWT_SCREEN_H
