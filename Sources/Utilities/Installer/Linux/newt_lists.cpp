// List selection screens: pick one entry of a short list, shown as a list
// box or as a group of radio buttons, and the fixed additional-templates
// question.
//
// A screen whose text and list do not fit the screen beside the title and
// the buttons gets a text that scrolls and a list part of the rows that are
// left (radio buttons then scroll beside a scroll bar), so that the title
// and the buttons stay on the screen.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "i18n.h"
#include "instnewt.h"
#include "newt_fit.h"
#include "newt_form.h"
#include "newt_screen.h"

namespace {
int count_entries(const list_s *list) {
  int n = 0;
  while (list[n].name != nullptr) ++n;
  return n;
}

bool is_current(const char *name, const char *current) {
  return current != nullptr && std::strcmp(name, current) == 0;
}

/// The name of entry `def`, or NULL (nothing preselected) when `def` does
/// not index an entry of a list of `count` entries.
const char *preselected_name(const list_s *types, int count, int def) {
  return (def >= 0 && def < count) ? types[def].name : nullptr;
}

/// The list part's sub-form, `height` rows high, with a scroll bar when
/// `bar` is set and the list has more entries than rows; `scrollbar`
/// receives the bar or NULL.
newtComponent list_subform(int entries, int height, bool radio, bool bar,
                           newtComponent *scrollbar) {
  *scrollbar = nullptr;
  if (bar && entries > height)
    *scrollbar =
        newtVerticalScrollbar(-1, -1, height, NEWT_COLORSET_CHECKBOX, NEWT_COLORSET_ACTLISTBOX);
  newtComponent subform = toolkit_form(*scrollbar);
  if (radio) newtFormSetBackground(subform, NEWT_COLORSET_CHECKBOX);
  newtFormSetHeight(subform, height);
  return subform;
}

/// The sub-form beside the scroll bar, or beside a blank 2 columns wide.
/// The blank is a label of two blanks, not an empty form: tried with newt
/// 0.52.23, a grid lays an empty form out 0 columns wide whatever
/// newtFormSetWidth said, and drawing it wipes the window's title and the
/// left and top of its frame.
newtGrid list_part(newtComponent subform, newtComponent scrollbar) {
  newtComponent right = scrollbar ? scrollbar : newtLabel(-1, -1, "  ");
  return newtGridHCloseStacked(NEWT_GRID_COMPONENT, subform, NEWT_GRID_COMPONENT, right, nullptr);
}

/// Text, list part and button row, one below the other, in a centred
/// window titled `title`; returns the form holding them all.
newtComponent list_screen(const char *title, newtComponent text, newtGrid list, newtGrid buttons) {
  newtGrid grid = newtCreateGrid(1, 3);
  newtGridSetField(grid, 0, 0, NEWT_GRID_COMPONENT, text, 0, 0, 0, 0, 0, 0);
  newtGridSetField(grid, 0, 1, NEWT_GRID_SUBGRID, list, 0, 0, 0, 0, 0, 0);
  place_button_row(grid, 2, buttons);
  return open_grid_window(grid, title);
}

/// listBoxGrid's list part; without `bar` it never has a scroll bar (the
/// list box scrolls by itself).  `subform` receives the part's sub-form.
newtGrid list_box_part(newtComponent listbox, int height, int width, const list_s *list,
                       const char *current, bool bar, newtComponent *subform) {
  const int entries = count_entries(list);
  newtComponent scrollbar = nullptr;
  *subform = list_subform(entries, height, false, bar, &scrollbar);
  for (int i = 0; i < entries; ++i) {
    newtListboxAppendEntry(listbox, list[i].name,
                           reinterpret_cast<const void *>(static_cast<std::intptr_t>(list[i].id)));
    if (is_current(list[i].name, current)) newtListboxSetCurrent(listbox, i);  // last match wins
  }
  newtFormAddComponent(*subform, listbox);
  if (width != 0) newtFormSetWidth(*subform, width + 10);
  return list_part(*subform, scrollbar);
}
}  // namespace

newtGrid listBoxGrid(newtComponent *pListBox, int height, int width, const list_s *list,
                     const char *current) {
  newtComponent subform = nullptr;
  return list_box_part(*pListBox, height, width, list, current, true, &subform);
}

newtGrid listGrid(newtComponent *pListBox, int height, int width, const list_s *list,
                  const char *current) {
  const int entries = count_entries(list);
  newtComponent scrollbar = nullptr;
  newtComponent subform = list_subform(entries, height, true, true, &scrollbar);
  newtComponent previous = nullptr;
  for (int i = 0; i < entries; ++i) {
    pListBox[i] = newtRadiobutton(0, i, list[i].name, is_current(list[i].name, current), previous);
    newtFormAddComponent(subform, pListBox[i]);
    previous = pListBox[i];
  }
  if (width != 0) newtFormSetWidth(subform, width + 10);
  return list_part(subform, scrollbar);
}

int scrSelectAction(const char *title, const char *text, const list_s *types, int def) {
  const int entries = count_entries(types);
  if (!innewt) return 1;

  // Titles and texts go to newt whole: it copies them, nothing is cut.
  const ReflowedText reflowed(text, width - 2, 0, 0);
  newtComponent next = nullptr, cancel = nullptr;
  newtGrid buttons = installButtons(width, &next, &cancel);

  // The list part is a row per entry and one more, but the list box in it
  // is 2 rows high and scrolls by itself: when the screen is short, the
  // blank rows under the box go first, then the text and the part share
  // what is left.
  constexpr int kListBoxRows = 2;
  const int other = kWindowFrameRows + placed_button_row_rows(next);
  int list_rows = entries + 1;
  if (other + reflowed.rows() + list_rows > window_rows_on_screen(screen_rows()))
    list_rows = std::min(list_rows, kListBoxRows + 1);
  const RowSplit rows =
      fitted_rows_for_two(screen_rows(), other, reflowed.rows(), list_rows, kListBoxRows);

  newtComponent box = reflowed.box(rows.first);
  newtComponent listbox = newtListbox(0, 0, kListBoxRows, NEWT_FLAG_RETURNEXIT);
  newtComponent subform = nullptr;
  newtGrid list = list_box_part(listbox, rows.second, 30, types,
                                preselected_name(types, entries, def), false, &subform);
  OpenForm screen(list_screen(title, box, list, buttons));
  // The focus starts on the list, also when a scrolling text before it
  // could take it.
  newtFormSetCurrent(screen.get(), subform);

  while (run_form(screen.get()) == cancel) {
    if (Cancel(0)) return -1;
  }
  // Next, Enter in the list or a hot key: the current entry (an empty list
  // has none, and gives 0).
  return static_cast<int>(reinterpret_cast<std::intptr_t>(newtListboxGetCurrent(listbox)));
}

int scrSelectComponents(const char *title, const char *text, const list_s *types, int def) {
  const int entries = count_entries(types);
  if (!innewt) return 1;

  newtComponent label = newtLabel(1, 1, text);
  newtComponent next = nullptr, cancel = nullptr;
  newtGrid buttons = installButtons(width, &next, &cancel);
  // A row per entry and a blank one; fewer, with a scroll bar, when the
  // screen leaves fewer beside the label and the buttons.
  const int other = kWindowFrameRows + component_rows(label) + placed_button_row_rows(next);
  const int list_rows = fitted_text_rows(screen_rows(), other, entries + 1);
  std::vector<newtComponent> radios(static_cast<std::size_t>(entries));
  newtGrid list =
      listGrid(radios.data(), list_rows, 30, types, preselected_name(types, entries, def));
  OpenForm screen(list_screen(title, label, list, buttons));
  newtFormSetCurrent(screen.get(), next);

  if (run_form(screen.get()) == cancel) return -1;
  for (int i = 0; i < entries; ++i) {
    if (newtRadioGetCurrent(radios[static_cast<std::size_t>(i)]) ==
        radios[static_cast<std::size_t>(i)])
      return types[i].id;
  }
  return def;  // no button of the group is selected
}

int srcSelectInstType(const char *title) {
  const list_s types[] = {
      {_("Express installation (use default settings)"), 1},
      {_("Advanced installation"), 0},
      {nullptr, 0},
  };
  return scrSelectComponents(title, _("Please select the installation type: "), types, 0);
}

int scrChoiceCd(void) {
  newtComponent finish =
      newtRadiobutton(1, 1, _("Finish installation of additional templates  "), 1, nullptr);
  newtComponent from_cd =
      newtRadiobutton(1, 2, _("Install additional templates from optional CD"), 0, finish);
  newtComponent next = newtButton(0, 0, _(" Next "));

  newtGrid grid = newtCreateGrid(1, 3);
  newtGridSetField(grid, 0, 0, NEWT_GRID_COMPONENT, finish, 1, 1, 0, 0, NEWT_ANCHOR_LEFT, 0);
  newtGridSetField(grid, 0, 1, NEWT_GRID_COMPONENT, from_cd, 1, 0, 0, 0, NEWT_ANCHOR_LEFT, 0);
  newtGridSetField(grid, 0, 2, NEWT_GRID_COMPONENT, next, 20, 1, 0, -1, NEWT_ANCHOR_LEFT, 0);
  newtComponent form = open_grid_window(grid, _("Install additional templates"));
  OpenForm screen(form);
  newtFormSetCurrent(form, next);

  run_form(form);  // only the radio state counts, however the form ends
  return newtRadioGetCurrent(finish) == finish ? 2 : 0;
}
