/* windows_client - drives the toolkit's package windows as a package engine
 * and a download would, built against the installed package:
 *   windows_client engine         a package progress window through the
 *                                 record's dispatcher: preparation, then
 *                                 three packages
 *   windows_client report         a command's report collected in a
 *                                 temporary file, then the dependency dialog
 *   windows_client missing NAME...  the missing-package dialog
 *   windows_client login          the proxy login, then the rejected-login
 *                                 question
 * With a terminal on standard input and output the text UI runs; without
 * one the windows take their unattended path.  Results are printed after
 * the text UI ended, as "name=value" lines, on standard output or, with
 * --out FILE before the arguments, into FILE. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <install.h>
#include <instnewt.h>
#include <misc.h>

static void engine(void) {
    static const struct { const char *name, *size, *summary; int len; } packages[] = {
        {"kestrix-base-5.0", "12 MB", "Base files of the containers", 1},
        {"kestrix-tools-5.0", "3 MB", "Tools to manage the containers", 1},
        {"kestrix-docs-5.0", "800 KB", "Manual pages", 1},
    };
    progWinData *data = winProgress("Installing packages");
    showProgress(1, data, 0, 10, 0, NULL, NULL, NULL);
    for (unsigned long long i = 1; i <= 10; ++i) showProgress(3, data, i, 10, 0, NULL, NULL, NULL);
    showProgress(2, data, 0, 0, 0, NULL, NULL, NULL);
    for (size_t p = 0; p < sizeof packages / sizeof packages[0]; ++p) {
        if (data != NULL)
            data->f(4, data, 0, 0, packages[p].len, packages[p].name, packages[p].size,
                    packages[p].summary);
        else
            showProgress(4, NULL, 0, 0, packages[p].len, packages[p].name, packages[p].size,
                         packages[p].summary);
        for (unsigned long long k = 0; k <= 200; ++k)
            showProgress(5, data, k, 200, 0, NULL, NULL, NULL);
    }
    if (innewt) newtWaitForKey(); /* the last screen, for the test to read */
    winProgressStop(data);
}

static int report(int *retry) {
    FILE *file = openTemp();
    fflush(stdout);
    swapfd(STDOUT_FILENO, fileno(file));
    /* What a dependency check prints. */
    printf("  libfoo >= 2.0 is needed by kestrix-base\n\n\tlibbar conflicts with kestrix-tools\n");
    fflush(stdout);
    swapfd(STDOUT_FILENO, fileno(file));
    const int result = depDialog(file, retry);
    fclose(file);
    return result;
}

int main(int argc, char **argv) {
    FILE *out = stdout;
    if (argc > 2 && strcmp(argv[1], "--out") == 0) {
        out = fopen(argv[2], "w");
        if (out == NULL) return 2;
        argv += 2;
        argc -= 2;
    }
    if (argc < 2) {
        fprintf(stderr, "usage: windows_client engine|report|missing NAME...|login\n");
        return 2;
    }
    const int tui = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    if (tui) {
        newtInit();
        newtCls();
        innewt = 1;
    }
    char results[8448] = "";
    if (strcmp(argv[1], "engine") == 0) {
        engine();
        snprintf(results, sizeof results, "engine=done\n");
    } else if (strcmp(argv[1], "report") == 0) {
        int retry = 0;
        const int result = report(&retry);
        snprintf(results, sizeof results, "result=%d\nretry=%d\n", result, retry);
    } else if (strcmp(argv[1], "missing") == 0) {
        missedPackages((const char *const *)(argv + 2));
        snprintf(results, sizeof results, "missing=done\n");
    } else if (strcmp(argv[1], "login") == 0) {
        auth_pair pair;
        strcpy(pair.userName, "none");
        strcpy(pair.userPassword, "none");
        const int login = getProxyUserPassInput("Proxy login", &pair);
        const int proceed = WrongProxyCredentialsMessage();
        snprintf(results, sizeof results, "login=%d\nuser=%s\npassword=%s\nproceed=%d\n", login,
                 pair.userName, pair.userPassword, proceed);
    }
    if (tui) {
        newtFinished();
        innewt = 0;
    }
    fputs(results, out);
    return fclose(out) == 0 ? 0 : 1;
}
