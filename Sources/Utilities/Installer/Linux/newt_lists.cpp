// List selection screens: pick one entry of a short list, shown as a list
// box or as a group of radio buttons, and the fixed additional-templates
// question.
#include <cstdint>
#include <cstring>
#include <vector>

#include "i18n.h"
#include "instnewt.h"
#include "newt_form.h"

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

/// The list part's sub-form, `height` rows high, with a scroll bar when the
/// list has more entries than rows; `scrollbar` receives the bar or NULL.
newtComponent list_subform(int entries, int height, bool radio, newtComponent *scrollbar) {
  *scrollbar = nullptr;
  if (entries > height)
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
}  // namespace

newtGrid listBoxGrid(newtComponent *pListBox, int height, int width, const list_s *list,
                     const char *current) {
  const int entries = count_entries(list);
  newtComponent scrollbar = nullptr;
  newtComponent subform = list_subform(entries, height, false, &scrollbar);
  for (int i = 0; i < entries; ++i) {
    newtListboxAppendEntry(*pListBox, list[i].name,
                           reinterpret_cast<const void *>(static_cast<std::intptr_t>(list[i].id)));
    if (is_current(list[i].name, current)) newtListboxSetCurrent(*pListBox, i);  // last match wins
  }
  newtFormAddComponent(subform, *pListBox);
  if (width != 0) newtFormSetWidth(subform, width + 10);
  return list_part(subform, scrollbar);
}

newtGrid listGrid(newtComponent *pListBox, int height, int width, const list_s *list,
                  const char *current) {
  const int entries = count_entries(list);
  newtComponent scrollbar = nullptr;
  newtComponent subform = list_subform(entries, height, true, &scrollbar);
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
  newtComponent box = newtTextboxReflowed(1, 1, newt_text(text), width - 2, 0, 0, 0);
  newtComponent listbox = newtListbox(0, 0, 2, NEWT_FLAG_RETURNEXIT);
  newtGrid list =
      listBoxGrid(&listbox, entries + 1, 30, types, preselected_name(types, entries, def));
  newtComponent next = nullptr, cancel = nullptr;
  newtGrid buttons = installButtons(width, &next, &cancel);
  OpenForm screen(list_screen(title, box, list, buttons));

  // The focus starts on the list, the form's first component to take it.
  while (newtRunForm(screen.get()) == cancel) {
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
  std::vector<newtComponent> radios(static_cast<std::size_t>(entries));
  newtGrid list =
      listGrid(radios.data(), entries + 1, 30, types, preselected_name(types, entries, def));
  newtComponent next = nullptr, cancel = nullptr;
  newtGrid buttons = installButtons(width, &next, &cancel);
  OpenForm screen(list_screen(title, label, list, buttons));
  newtFormSetCurrent(screen.get(), next);

  if (newtRunForm(screen.get()) == cancel) return -1;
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

  newtRunForm(form);  // only the radio state counts, however the form ends
  return newtRadioGetCurrent(finish) == finish ? 2 : 0;
}
