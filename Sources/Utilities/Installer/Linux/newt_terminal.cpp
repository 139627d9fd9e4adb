// The terminal of the text UI.  Without a usable terminal the screens cannot
// be answered: the run ends before it changes anything, instead of reading
// end-of-file as answers or waiting for keys that never come.
#include "newt_terminal.h"

#include <newt.h>
#include <slang.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "i18n.h"
#include "instnewt.h"
#include "misc.h"
#include "misc_signals.h"
#include "newt_format.h"
#include "newt_screen.h"

namespace {
// The verdict of the terminal library on `term`, as classify_terminal takes it.
int library_verdict(const char *term) { return SLtt_initialize(const_cast<char *>(term)); }

// The terminal's size as the text UI will see it: the terminal library asks
// the terminal, then LINES and COLUMNS, then takes 80x24.
void library_screen_size(int &cols, int &rows) {
  SLtt_get_screen_size();
  cols = SLtt_Screen_Cols;
  rows = SLtt_Screen_Rows;
}

// A terminal capability of the current terminal, "" when it has none.
std::string capability(const char *name) {
  const char *value = SLtt_tgetstr(const_cast<char *>(name));
  return value != nullptr ? value : "";
}

// The bytes that leave the full-screen mode as the terminal library does on
// an orderly end: the cursor to the last row, plain attributes and character
// set, the row cleared, the keypad and the screen back to normal, the cursor
// shown.
std::string screen_reset_bytes() {
  std::string bytes;
  if (char *move = SLtt_tgetstr(const_cast<char *>("cm")); move != nullptr) {
    if (const char *last_row = SLtt_tgoto(move, 0, SLtt_Screen_Rows - 1); last_row != nullptr)
      bytes += last_row;
  }
  for (const char *name : {"me", "ae", "ce", "ke", "te", "ve"}) bytes += capability(name);
  return bytes;
}
}  // namespace

TerminalProblem classify_terminal(bool input_is_tty, bool output_is_tty, const char *term,
                                  int library_verdict, int cols, int rows) {
  if (!input_is_tty || !output_is_tty) return TerminalProblem::kNotATerminal;
  if (term == nullptr || *term == '\0') return TerminalProblem::kNoTerminalType;
  if (library_verdict != 0)
    return library_verdict == -2 ? TerminalProblem::kTooWeak : TerminalProblem::kUnknownType;
  return screen_has_room(cols, rows) ? TerminalProblem::kNone : TerminalProblem::kTooSmall;
}

void require_usable_terminal() {
  const bool input_is_tty = isatty(STDIN_FILENO) == 1;
  const bool output_is_tty = isatty(STDOUT_FILENO) == 1;
  const char *term = std::getenv("TERM");
  const bool ask_library = input_is_tty && output_is_tty && term != nullptr && *term != '\0';
  const int verdict = ask_library ? library_verdict(term) : -1;
  int cols = 0, rows = 0;
  if (verdict == 0) library_screen_size(cols, rows);
  const TerminalProblem problem =
      classify_terminal(input_is_tty, output_is_tty, term, verdict, cols, rows);
  if (problem == TerminalProblem::kNone) return;

  // Each reason is one whole sentence for the translators; the terminal
  // type, where it matters, is its placeholder.
  std::string reason;
  const char *reason_format = nullptr;
  switch (problem) {
    case TerminalProblem::kNotATerminal:
      reason_format = _("standard input and output are not a terminal");
      break;
    case TerminalProblem::kNoTerminalType:
      reason_format = _("the terminal type (TERM) is not set");
      break;
    case TerminalProblem::kUnknownType:
      reason_format = _("the terminal type is unknown: %s");
      break;
    case TerminalProblem::kTooWeak:
      reason_format = _("the terminal type cannot show full screens: %s");
      break;
    case TerminalProblem::kTooSmall:
      reason = format_text(_("the terminal has %d columns and %d rows, and the screens need at "
                             "least %d columns and %d rows"),
                           cols, rows, kMinScreenCols, kMinScreenRows);
      break;
    case TerminalProblem::kNone:
      return;
  }
  if (reason_format != nullptr) reason = format_text(reason_format, term != nullptr ? term : "");
  Error(1,
        _("The installer's screens cannot start: %s.\n"
          "Run it in a terminal, or unattended: -i installs or upgrades, -r removes."),
        reason.c_str());
}

void start_text_ui() {
  termios mode{};
  const bool have_mode = tcgetattr(STDIN_FILENO, &mode) == 0;
  newtInit();
  newtCls();
  innewt = 1;
  if (have_mode) track_text_ui(STDIN_FILENO, mode, STDOUT_FILENO, screen_reset_bytes());
}

void end_text_ui() {
  newtFinished();
  forget_text_ui();
}
