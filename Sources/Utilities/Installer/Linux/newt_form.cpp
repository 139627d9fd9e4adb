// The one place where the toolkit creates its forms.
#include "newt_form.h"

newtComponent toolkit_form(newtComponent vert_bar, void *help_tag, int flags) {
  newtComponent form = newtForm(vert_bar, help_tag, flags);
  newtFormAddHotKey(form, NEWT_KEY_ESCAPE);
  return form;
}
