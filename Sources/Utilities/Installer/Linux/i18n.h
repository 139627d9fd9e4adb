// i18n.h - translation of the installer's texts (gettext domain "install").
#ifndef CVN_I18N_H
#define CVN_I18N_H

#include <libintl.h>

#define _(text) gettext(text)

#endif  // CVN_I18N_H
