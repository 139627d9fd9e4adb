// misc_report_text.h - how a report file becomes the text of a dialog:
// leading blanks trimmed, one row per line, empty lines gone.
#ifndef CVN_MISC_REPORT_TEXT_H
#define CVN_MISC_REPORT_TEXT_H

#include <string>
#include <string_view>

/// Appends `line` (as read, with its newline when it has one) without its
/// leading spaces and tabs, then one more newline.
void append_trimmed_line(std::string &text, std::string_view line);

/// Turns every newline that is directly followed by another newline into a
/// blank, in one walk from the start: each line of a trimmed text then ends
/// in a blank and one newline, and lines that were empty leave no row.
void fold_blank_lines(std::string &text);

#endif  // CVN_MISC_REPORT_TEXT_H
