/* checks_client - another installer's view of the library's server checks
 * and screens: sets the process-wide settings as such an installer does,
 * calls one function and prints what it gave back.
 *
 *   checks_client [--newt] [--unattended] [--log PATH] [--action N] [--out FILE]
 *                 FUNCTION [ARGUMENTS...]
 *
 * FUNCTION: running | hardware | cpu64 | conflicts | file_exists PATH |
 *           xen [INITIAL] | removefinish CHECKBOX_SELECT SHOW_REBOOT REBOOT_IS_DEFAULT
 *
 * --newt starts the text UI around the call (newtInit, newtCls, innewt = 1;
 * newtFinished afterwards).  The results ("result=N", "action=N",
 * "is_xen=N", "checkbox=N", one a line) go to standard output, or to FILE
 * with --out.  A function that ends the run leaves no results.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <install.h>
#include <misc.h>
#include <instnewt.h>
#include <cvninstall.h>

static int usage(const char *why) {
    fprintf(stderr, "checks_client: %s\n", why);
    return 64;
}

static int number(const char *text, int *value) {
    char *end = NULL;
    long n = strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0') return 0;
    *value = (int)n;
    return 1;
}

int main(int argc, char **argv) {
    int use_newt = 0;
    const char *out_path = NULL;
    int i = 1;
    for (; i < argc && strncmp(argv[i], "--", 2) == 0; ++i) {
        if (strcmp(argv[i], "--newt") == 0) {
            use_newt = 1;
        } else if (strcmp(argv[i], "--unattended") == 0) {
            unattended = 1;
        } else if (strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
            log_path = argv[++i];
        } else if (strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out_path = argv[++i];
        } else if (strcmp(argv[i], "--action") == 0 && i + 1 < argc) {
            int value;
            if (!number(argv[++i], &value)) return usage("--action needs a number");
            action = (installAction)value;
        } else {
            return usage("unknown option");
        }
    }
    if (i >= argc) return usage("no function given");
    const char *function = argv[i++];
    char **args = argv + i;
    const int nargs = argc - i;

    FILE *out = stdout;
    if (out_path != NULL && (out = fopen(out_path, "w")) == NULL) return usage("cannot write --out");

    int numbers[3] = {0, 0, 0};
    for (int k = 0; k < nargs && k < 3; ++k) {
        if (strcmp(function, "file_exists") != 0 && !number(args[k], &numbers[k]))
            return usage("arguments are numbers");
    }

    if (use_newt) {
        newtInit();
        newtCls();
        innewt = 1;
    }

    /* Each function's results, printed once the text UI is down. */
    int result = 0, has_result = 1, is_xen = -1, checkbox = 0;
    int print_action = 0, print_is_xen = 0, print_checkbox = 0;
    if (strcmp(function, "running") == 0) {
        result = check_running_corvane();
    } else if (strcmp(function, "hardware") == 0) {
        result = check_hardware_virtualization();
    } else if (strcmp(function, "cpu64") == 0) {
        result = check_cpu_amd64();
    } else if (strcmp(function, "conflicts") == 0) {
        result = check_conflicts();
        print_action = 1;
    } else if (strcmp(function, "file_exists") == 0 && nargs >= 1) {
        result = file_exists(args[0]);
    } else if (strcmp(function, "xen") == 0) {
        if (nargs >= 1) is_xen = numbers[0];
        ask_xen_installation(&is_xen);
        has_result = 0;
        print_is_xen = 1;
    } else if (strcmp(function, "removefinish") == 0 && nargs >= 3) {
        checkbox = numbers[0];
        result = show_remove_finish_screen(&checkbox, numbers[1], numbers[2]);
        print_checkbox = 1;
    } else {
        if (use_newt) {
            newtFinished();
            innewt = 0;
        }
        return usage("unknown function or missing arguments");
    }

    if (use_newt) {
        newtFinished();
        innewt = 0;
    }
    if (has_result) fprintf(out, "result=%d\n", result);
    if (print_action) fprintf(out, "action=%d\n", (int)action);
    if (print_is_xen) fprintf(out, "is_xen=%d\n", is_xen);
    if (print_checkbox) fprintf(out, "checkbox=%d\n", checkbox);
    fclose(out);
    return 0;
}
