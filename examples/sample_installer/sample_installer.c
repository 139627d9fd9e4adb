/* sample_installer.c - the installer of a made-up product, "Tidewater Notes
 * 1.0", built on the installer library.  It shows what another installer
 * does with the library: set the process-wide settings, start and end the
 * text UI, log, check the host, ask a question, run commands and show the
 * finish screen.
 *
 *   sample_installer [-u] [--log-path PATH] DIR
 *
 * installs the product's configuration into DIR (creating it): DIR/notes.conf
 * with the line "datadir=DIR/data".  With -u the run is unattended: no
 * screen waits, every question takes its go-on answer.  Exit codes: 0 done,
 * 1 error, 2 usage, 10 cancelled, as the library's own installer.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cvninstall.h>
#include <install.h>
#include <instnewt.h>
#include <misc.h>

#define PRODUCT "Tidewater Notes"

static char default_log[] = "/var/log/tidewater-notes-install.log";

static void usage(void) {
    fprintf(stderr, "Usage: sample_installer [-u] [--log-path PATH] DIR\n");
    exit(2);
}

int main(int argc, char **argv) {
    const char *dir = NULL;
    char path[4096];
    char text[4096];
    int i;

    log_path = default_log;
    for (i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-u") == 0) {
            unattended = 1;
        } else if (strcmp(argv[i], "--log-path") == 0 && i + 1 < argc) {
            log_path = argv[++i];
        } else if (argv[i][0] != '-' && dir == NULL) {
            dir = argv[i];
        } else {
            usage();
        }
    }
    if (dir == NULL) usage();
    action = ACTION_INSTALL;

    write_log("%s 1.0 installer started.\n", PRODUCT);
    if (!unattended) {
        /* Keep kernel messages off the dialogs while the text UI runs;
         * insExit and Error put the level back and end the text UI. */
        setup_console_level();
        newtInit();
        newtCls();
        innewt = 1;
        addNewtHeader(PRODUCT " 1.0 Installer");
    }

    /* A check: the product runs on 64-bit processors only. */
    if (!check_cpu_amd64()) Error(1, "%s needs a 64-bit processor.", PRODUCT);

    /* A screen: without the text UI it answers 1 at once and prints the text. */
    snprintf(text, sizeof text, "%s 1.0 will be installed into %s.\n\nDo you want to go on?",
             PRODUCT, dir);
    if (!scrChoise(PRODUCT " Installer", text, 1, 1)) insExit(10);

    /* The work: shell operations, each logged with its output and exit code. */
    if (makedir(dir) != 0) Error(1, "Cannot create %s.", dir);
    snprintf(path, sizeof path, "%s/notes.conf", dir);
    snprintf(text, sizeof text, "%s/data", dir);
    if (set_param(path, "datadir", text) != 0) Error(1, "Cannot write %s.", path);
    write_log("%s installed into %s.\n", PRODUCT, dir);

    snprintf(text, sizeof text, "Congratulations!\n\nYou have successfully installed %s 1.0.\n",
             PRODUCT);
    scrFinished(PRODUCT " Installation Completed", text, 0, 0);

    if (innewt) {
        newtFinished();
        innewt = 0;
        restore_console_level();
    }
    return 0;
}
