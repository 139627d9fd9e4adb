/* Compiled as C only: the library's headers must stay usable from C. */
#include "cvninstall.h"
#include "install.h"
#include "instnewt.h"
#include "misc.h"

int c_header_check(void);
int c_header_check(void) {
    list_s entry = {"x", 1};
    progress_data p = {{0}, 0, 1, 0, 0, ACTION_INSTALL, 0};
    /* An engine keeps the dispatcher of a package progress window; a
     * download keeps credentials and attaches the password filter. */
    showProgressFn dispatch = showProgress;
    newtEntryFilter filter = passwdfilter;
    int (*choice_list)(const char *, const char *, const char *, const char *, int) =
        scrChoiseList;
    static auth_pair credentials;
    const char *missing[] = {"a", "b", NULL};
    return entry.id + p.num_parts + (int)AGRT_LIC + (dispatch != 0) + (filter != 0) +
           (int)sizeof credentials.userName + (missing[2] == NULL) +
           (choice_list != 0);
}
