// The proxy login: the credentials form, the question after a rejected
// login, and an entry filter that shows typed characters as asterisks.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "i18n.h"
#include "instnewt.h"
#include "misc.h"
#include "newt_form.h"
#include "newt_screen.h"

namespace {
// Copies `value` into a field of auth_pair: at most size - 1 bytes, cut at a
// character boundary (never inside a UTF-8 sequence), always terminated.
template <std::size_t N>
void copy_field(char (&field)[N], const char *value) {
  std::size_t length = value ? std::strlen(value) : 0;
  if (length > N - 1) {
    length = N - 1;
    // Back up over continuation bytes (10xxxxxx) to the start of the
    // character that did not fit.
    while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80) --length;
  }
  if (length > 0) std::memcpy(field, value, length);
  field[length] = '\0';
}

// A caption and its entry side by side; the entry `gap` columns right of
// the caption.
newtGrid entry_row(newtComponent caption, newtComponent entry, int gap) {
  newtGrid row = newtCreateGrid(2, 1);
  newtGridSetField(row, 0, 0, NEWT_GRID_COMPONENT, caption, 0, 0, 0, 0, NEWT_ANCHOR_LEFT, 0);
  newtGridSetField(row, 1, 0, NEWT_GRID_COMPONENT, entry, gap, 0, 0, 0, NEWT_ANCHOR_RIGHT, 0);
  return row;
}

// The columns a component takes on the screen.
int component_width(newtComponent component) {
  int width = 0, height = 0;
  newtComponentGetSize(component, &width, &height);
  return width;
}
}  // namespace

int getProxyUserPassInput(const char *title, auth_pair *ret) {
  if (!innewt) {
    // Nobody can type a password: the login is not given.
    std::fprintf(stderr, "%s\n", _("Your proxy server requires authentication."));
    std::fflush(stderr);
    return -1;
  }
  constexpr int kFlags = NEWT_FLAG_SCROLL | NEWT_FLAG_RETURNEXIT;
  const char *name_value = nullptr, *password_value = nullptr;
  newtComponent heading = newtLabel(1, 1, _("Your proxy server requires authentication."));
  newtComponent name_caption = newtLabel(1, 1, _("User Name:"));
  newtComponent name = newtEntry(1, 1, "", 20, &name_value, kFlags);
  newtComponent password_caption = newtLabel(1, 1, _("Password:"));
  newtComponent password = newtEntry(1, 1, "", 20, &password_value, kFlags);
  newtComponent ok = nullptr, cancel = nullptr;
  newtGrid buttons = installButtonsWithTxt(50, &ok, &cancel, _("OK"), _("Cancel"));

  newtGrid grid = newtCreateGrid(1, 4);
  // The entries start in one column: 2 blanks after the name's caption and
  // 3 after the password's, the shorter caption's gap widened as far as a
  // translation needs.
  const int name_width = component_width(name_caption);
  const int password_width = component_width(password_caption);
  const int entry_column = std::max(name_width + 2, password_width + 3);
  newtGridSetField(grid, 0, 0, NEWT_GRID_COMPONENT, heading, 0, 0, 0, 0, 0, 0);
  newtGridSetField(grid, 0, 1, NEWT_GRID_SUBGRID,
                   entry_row(name_caption, name, entry_column - name_width), 0, 0, 0, 0,
                   NEWT_ANCHOR_LEFT, 0);
  newtGridSetField(grid, 0, 2, NEWT_GRID_SUBGRID,
                   entry_row(password_caption, password, entry_column - password_width), 0, 0,
                   0, 0, NEWT_ANCHOR_LEFT, 0);
  place_button_row(grid, 3, buttons);
  OpenForm screen(open_grid_window(grid, title));

  // The focus starts on the name entry, the first component that takes it.
  if (run_form(screen.get()) == cancel) return -1;
  // The values live in the form: copied before it is destroyed.
  copy_field(ret->userName, name_value);
  copy_field(ret->userPassword, password_value);
  return 0;
}

int WrongProxyCredentialsMessage(void) {
  if (!innewt) return 1;  // nobody to check the name and password
  const int no = baseDialog(
      _("Warning"),
      _("You entered an invalid name or password.\nDo you want to proceed without downloading a "
        "more recent version?\n\nTo download a more recent version, click No and check the name "
        "and password you entered."),
      nullptr, nullptr, _(" Yes "), _(" No "), 1);
  return no ? 0 : 1;
}

int passwdfilter(newtComponent /*entry*/, void *data, int ch, int cursor) {
  // The buffer holds what the entry shows as asterisks, one character for
  // each, and follows the entry's own editing so that it keeps what the
  // user typed: printable keys are inserted at the cursor, deletions and
  // cuts take the same characters out.
  constexpr int kCapacity = 31;  // characters; the NUL takes the 32nd byte
  char *buffer = static_cast<char *>(data);
  const int used = static_cast<int>(strnlen(buffer, kCapacity));
  // An entry that holds more than the buffer (a text given when it was
  // made) is not followed.
  if (cursor < 0 || cursor > used) return ch;
  const auto take_out = [&](int from, int count) {
    std::memmove(buffer + from, buffer + from + count, static_cast<std::size_t>(used - from - count + 1));
  };
  if (ch >= 32 && ch <= 126) {
    // A full buffer refuses the key: shown in clear it would give part of
    // the password away, and it could not be kept.
    if (used >= kCapacity) return 0;
    std::memmove(buffer + cursor + 1, buffer + cursor, static_cast<std::size_t>(used - cursor + 1));
    buffer[cursor] = static_cast<char>(ch);
    return '*';
  }
  // Bytes of characters beyond ASCII are refused for the same reason.
  if (ch >= 128 && ch <= 255) return 0;
  switch (ch) {
    case NEWT_KEY_BKSPC:
    case 127:
    case '\b':
      if (cursor > 0) take_out(cursor - 1, 1);
      break;
    case NEWT_KEY_DELETE:
    case '\004':  // ^D
      if (cursor < used) take_out(cursor, 1);
      break;
    case '\013':  // ^K: everything from the cursor on
      buffer[cursor] = '\0';
      break;
    case '\025':  // ^U: everything before the cursor
      take_out(0, cursor);
      break;
    default:
      break;
  }
  return ch;
}
