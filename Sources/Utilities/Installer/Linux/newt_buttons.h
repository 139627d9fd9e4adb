// newt_buttons.h - the arithmetic of the toolkit's button rows and the row
// builder that only the toolkit's own screens use.
#ifndef CVN_NEWT_BUTTONS_H
#define CVN_NEWT_BUTTONS_H

#include <newt.h>

#include <initializer_list>

/// Left pad of the first button of a row set against the right edge of
/// `width`: `width` minus the byte lengths (not display widths) of the
/// labels, minus 12.  Never below 0: a negative pad would make newt place
/// the row over the window's left frame, so labels too long for `width`
/// start at the left edge instead and the window grows to hold them.
int button_row_pad(int width, std::initializer_list<const char *> labels);

/// Three buttons "next", "skip", "cancel" with the caller's labels, left to
/// right (grid owned by the caller).
newtGrid installButtonsNextSkipCancel(int width, newtComponent *next_btn, newtComponent *skip_btn,
                                      newtComponent *cancel_btn, const char *next_label,
                                      const char *skip_label, const char *cancel_label);

#endif  // CVN_NEWT_BUTTONS_H
