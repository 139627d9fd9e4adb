// newt_terminal.h - the terminal of the text UI: whether it can show the
// screens at all, and starting and ending the full-screen mode so that a
// stop signal can restore the terminal too.
#ifndef CVN_NEWT_TERMINAL_H
#define CVN_NEWT_TERMINAL_H

/// Why the text UI cannot run.
enum class TerminalProblem {
  kNone,            ///< it can
  kNotATerminal,    ///< standard input or output is not a terminal
  kNoTerminalType,  ///< TERM is unset or empty
  kUnknownType,     ///< the terminal database has no entry for TERM
  kTooWeak,         ///< the entry cannot address the cursor ("dumb")
  kTooSmall,        ///< fewer columns or rows than the screens need
};

/// Classifies a terminal: whether standard input and output are terminals,
/// the value of TERM (may be NULL), the terminal library's verdict on it
/// (0 usable, -2 not powerful enough, anything else unknown) and the size it
/// found; the verdict and the size are only consulted when the rest allows
/// the text UI.
TerminalProblem classify_terminal(bool input_is_tty, bool output_is_tty, const char *term,
                                  int library_verdict, int cols, int rows);

/// Returns when the text UI can start on a terminal large enough for its
/// screens; otherwise reports why (with the size needed and found when it is
/// too small) and the options of an unattended run, and ends the run with
/// exit code 1.
void require_usable_terminal();

/// Starts the text UI (innewt becomes 1) and records how to undo it from a
/// signal handler.
void start_text_ui();
/// Ends the text UI in order.
void end_text_ui();

#endif  // CVN_NEWT_TERMINAL_H
