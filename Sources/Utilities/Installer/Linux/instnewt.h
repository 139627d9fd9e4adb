/* instnewt.h - the installer's dialog toolkit on newt: message and error
 * dialogs, button rows, choice, list, license and finish screens, status and
 * progress windows, the console message level and the orderly exit.
 *
 * Part of the installer library's public interface; usable from C and C++.
 * Every screen first tests `innewt`: without the text UI no screen waits for
 * input; questions take their go-on answer, messages go to standard output.
 */
#ifndef CVN_INSTNEWT_H
#define CVN_INSTNEWT_H

#include <newt.h>
#include <stdarg.h>
#include <stdio.h>

#include "install.h"

#if defined(__cplusplus)
#define CVN_NORETURN [[noreturn]]
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define CVN_NORETURN _Noreturn
#else
#define CVN_NORETURN
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** Nominal width of the toolkit's screens: 60. */
extern int width;

/* ---- Console message level and orderly exit ------------------------------ */

/** Saves the kernel's console log level and lowers it to max(3, minimum)
 *  while the text UI runs; logs a line and changes nothing when it cannot
 *  be read. */
void setup_console_level(void);
/** Puts the saved console log level back (nothing when none was saved). */
void restore_console_level(void);
/** Ends the text UI (when running), restores the console level, logs
 *  "Exiting with code N" and exits with `errcode`. */
CVN_NORETURN void insExit(int errcode);

/* ---- Message and error dialogs ------------------------------------------- */

/** Logs the printf-style message, shows it (dialog, or standard error without
 *  the text UI) and ends the run through insExit(errCode). */
CVN_NORETURN void Error(int errCode, const char *text, ...);
/** Generic dialog (text UI only): 1 when `button1` ended it, else 0.
 *  Destroys `co` with its form. */
int baseDialog(const char *caption, const char *label, const char *label1,
               newtComponent co, const char *button0, const char *button1,
               int defbutton);
/** "Are you sure you want to cancel?": 1 = yes (also a hot key), 0 = no.
 *  `err` is ignored.  Text UI only. */
int Cancel(int err);
/** One-button message titled `title` (NULL: "Message"); without the text UI
 *  `mess` and a newline go to standard output. */
void show_message2(const char *mess, const char *button, const char *title);
/** show_message2 titled "Message". */
void show_message(const char *mess, const char *button);
/** Like show_message, reflowed at the text's own length (at most 60). */
void show_strmessage(const char *mess, const char *button);

/* ---- Button rows (the returned grid belongs to the caller) --------------- */

/** "Next >" and "Cancel"; with `next` NULL only "Cancel". */
newtGrid installButtons(int width, newtComponent *next, newtComponent *cancel);
/** "Install" and " Skip ". */
newtGrid installButtons2(int width, newtComponent *next, newtComponent *cancel);
/** Two buttons with the caller's labels, left then right. */
newtGrid installButtonsWithTxt(int width, newtComponent *left_btn,
                               newtComponent *right_btn,
                               const char *left_btn_label,
                               const char *right_btn_label);
/** installButtonsWithTxt with the arguments as handle, label, handle, label. */
newtGrid installButtons3(int width, newtComponent *lbt, const char *lbt_txt,
                         newtComponent *rbt, const char *rbt_txt);

/** A row of compact buttons, left to right, each one column right of the
 *  one before it (the first one column in): (label, where to store the
 *  button) pairs ended by a NULL label.  Labels are shown as given. */
newtGrid newtCompactButtonBar(const char *button1, newtComponent *b1, ...);
/** newtCompactButtonBar with the pairs after the first as a va_list. */
newtGrid newtCompactButtonBarv(const char *button1, newtComponent *b1, va_list args);

/* ---- Choice screens ------------------------------------------------------ */

/** "Next >"/"Cancel": 1 = go on, 0 = cancel (confirmed when def_btn is 1).
 *  Without the text UI: 1, printing `text` when print_in_newt is set. */
int scrChoise(const char *title, const char *text, int def_btn, int print_in_newt);
/** scrChoise for a question about a list: `intro`, the lines of `list`,
 *  then `question` (NULL counts as empty).  When all fits it looks as
 *  scrChoise shows intro, list and question joined by newlines; otherwise
 *  only the list scrolls, with a line giving its number of lines under it,
 *  and the intro, the question and the buttons stay in sight.  Buttons,
 *  focus and answers as scrChoise's; without the text UI: 1, nothing
 *  printed. */
int scrChoiseList(const char *title, const char *intro, const char *list,
                  const char *question, int def_btn);
/** "Retry"/"Cancel": 1 = retry, 0 = cancel.  Without the text UI: 1. */
int scrChoiseRetry(const char *title, const char *text, int def_btn);
/** "Next"/"Skip"/"Cancel": 2, 1, 0.  Without the text UI: 1. */
int scrChoiseNextSkipCancel(const char *title, const char *text, int def_btn);

/* ---- List selection screens ---------------------------------------------- */

/** The list part around the existing list box *pListBox (grid owned by the caller). */
newtGrid listBoxGrid(newtComponent *pListBox, int height, int width,
                     const list_s *list, const char *current);
/** The list part as radio buttons stored in pListBox[0..] (grid owned by the caller). */
newtGrid listGrid(newtComponent *pListBox, int height, int width,
                  const list_s *list, const char *current);
/** List box screen: the chosen id; -1 on a confirmed cancel; 1 without the text UI. */
int scrSelectAction(const char *title, const char *text, const list_s *types, int def);
/** Radio button screen: the selected id; -1 on cancel; 1 without the text UI. */
int scrSelectComponents(const char *title, const char *text, const list_s *types,
                        int def);
/** Installation type: 1 express, 0 advanced, -1 cancel; 1 without the text UI. */
int srcSelectInstType(const char *title);
/** Additional templates: 2 finish, 0 install from the optional CD.  Text UI only. */
int scrChoiceCd(void);

/* ---- License agreement screen -------------------------------------------- */

/** Button labels of the license screen. */
typedef enum { AGRT_LIC = 0, AGRT_CEP = 1 } AGRT_MODE;

/** " Accept " / " Decline " row (grid owned by the caller). */
newtGrid licenseButtons(int width, newtComponent *accept, newtComponent *exit);
/** " Agree " / " Disagree " row (grid owned by the caller). */
newtGrid cepButtons(int width, newtComponent *accept, newtComponent *exit);
/** Shows `filename` whole (up to its first NUL byte) when it holds at most
 *  1 MiB (1,048,576 bytes): 1 accepted, 0 declined; 1 at once without the
 *  text UI (the file is not read).  Ends the run through Error(1, ...) when
 *  the file cannot be read or is larger than that: a cut license is never
 *  shown for acceptance. */
int scrAgreement(const char *title, int def_butt, const char *filename, AGRT_MODE mode);

/* ---- Finish screens ------------------------------------------------------ */

/** " Exit " (and "Reboot"): 1 when a restart was asked for, else 0.
 *  Without the text UI prints `finaltext` and returns 0. */
int scrFinished(const char *title, const char *finaltext, int show_reboot,
                int reboot_is_default);
/** scrFinished with a check box whose state is read from and written back
 *  to *checkbox_select (left unchanged without the text UI). */
int scrFinishedWithCheckBox(const char *title, const char *final_text,
                            const char *checkbox_text, int *checkbox_select,
                            int show_reboot, int reboot_is_default);

/* ---- Status and progress windows ----------------------------------------- */

/** Opens a status window showing the printf-style text (standard output
 *  without the text UI); it stays until winStatusStop. */
void winStatus(int width, int height, const char *title, const char *text, ...);
/** Closes the status window ("Done" on standard output without the text UI). */
void winStatusStop(void);
/** Opens the progress bar window of full value `fullValue` (the title on
 *  standard output without the text UI). */
void prepStart(long long fullValue, const char *title);
/** Moves the progress bar. */
void prepUpdate(long long amount);
/** Closes the progress bar window. */
void prepStop(void);

struct progWinData_t;
/** Dispatcher of a package progress window. */
typedef void (*showProgressFn)(int type, struct progWinData_t *data,
                               unsigned long long amount, unsigned long long total,
                               int len, const char *name, const char *size,
                               const char *summary);

/** Record of a package progress window; the simple placeholder uses only `form`. */
typedef struct progWinData_t {
    showProgressFn f;
    newtComponent form;
    newtComponent name;
    newtComponent size;
    newtComponent summary;
    newtComponent pkgscale;
    newtComponent pkgpercent;
    newtComponent totalscale;
    newtComponent totalpercent;
    unsigned long long oldSize;
    unsigned long long curSize;
    int len;
} progWinData;

/** The progress placeholder: a new zeroed record with the text UI, whose
 *  `form` the caller destroys (newtFormDestroy) before freeing the record;
 *  otherwise prints `title` and returns NULL. */
progWinData *winSimpleProgress(const char *title);

/* ---- Package progress window --------------------------------------------- */

/** Opens the package progress window titled `title`: the package in work
 *  (name, size, summary) above a package bar and an overall bar.  Returns a
 *  new record that the caller hands to each event and to winProgressStop;
 *  without the text UI prints `title` and returns NULL. */
progWinData *winProgress(const char *title);
/** An event of a package engine, usually called through `data->f`:
 *  1 opens the preparation bar (full value `total`), 2 closes it, 3 moves it
 *  to `amount`; 4 a package starts (winProgressUpdate with `len`, `name`,
 *  `size`, `summary`); 5 progress within it (winProgressUpdatePkg with
 *  `amount`, `total`).  Other types are ignored. */
void showProgress(int type, progWinData *data, unsigned long long amount,
                  unsigned long long total, int len, const char *name,
                  const char *size, const char *summary);
/** A package of length `len` starts: the package bar goes back to 0%, the
 *  overall bar counts the packages before it.  Without the text UI prints
 *  `name` and a newline. */
void winProgressUpdate(progWinData *data, int len, const char *name,
                       const char *size, const char *summary);
/** `amount` of `total` of the package in work is done (an amount at or
 *  beyond the total shows 100%). */
void winProgressUpdatePkg(progWinData *data, unsigned long long amount,
                          unsigned long long total);
/** Closes the window and frees the record (NULL is allowed). */
void winProgressStop(progWinData *data);
/** The divisor of the overall percentage: 1. */
long long transTotalSize(void);

/* ---- Package problem dialogs --------------------------------------------- */

/** The report in `file` (read from its start, lines trimmed, blank lines
 *  dropped) as a text box of at most 6 rows that scrolls beyond them.
 *  Without the text UI prints the text and returns NULL. */
newtComponent layoutTextFromFile(FILE *file);
/** The dependency conflicts in `file` with "Skip", "Try again" and "Abort"
 *  (focus on "Abort"): 1 = abort, 0 = go on; "Try again" also sets *retry
 *  to 1.  Without the text UI prints the report and returns 0. */
int depDialog(FILE *file, int *retry);
/** Error dialog listing the packages of the NULL-terminated `lines` that the
 *  medium lacks; returns when closed.  Without the text UI one line per
 *  package on standard error. */
void missedPackages(const char *const *lines);

/* ---- Proxy credentials --------------------------------------------------- */

struct auth_pair;
/** Asks for the proxy user name and password in a window titled `title`:
 *  0 = stored in *ret (each value cut to fit its field), -1 = cancelled,
 *  *ret untouched.  Without the text UI: -1, with a line on standard error. */
int getProxyUserPassInput(const char *title, struct auth_pair *ret);
/** After a rejected login: 1 = go on without the download, 0 = check the
 *  name and password again (the focus starts on " No ").  1 without the
 *  text UI. */
int WrongProxyCredentialsMessage(void);
/** Entry filter for a password (newtEntrySetFilter, `data` a zeroed buffer
 *  of at least 32 bytes): printable ASCII keys are shown as "*" and kept in
 *  `data` as typed, at most 31 of them, NUL-terminated; Backspace, Delete,
 *  ^D, ^K and ^U take out what they take out of the entry.  Keys beyond 31
 *  characters and bytes beyond ASCII are refused; other keys pass. */
int passwdfilter(newtComponent entry, void *data, int ch, int cursor);

/* ---- Screen header ------------------------------------------------------- */

/** Pushes the help line and draws `title` in the top left corner. */
void addNewtHeader(const char *title);

#ifdef __cplusplus
}
#endif

#endif /* CVN_INSTNEWT_H */
