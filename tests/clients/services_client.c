/* services_client - calls one service of the installer library, as another
 * installer would, and prints its result on standard output:
 *   services_client [--log FILE] SERVICE [ARG...]
 * Text results print as "result=TEXT" or "(null)", numbers as "result=N",
 * do_umount as "done".  Exit status 0, or 2 for a bad command line. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <install.h>
#include <misc.h>

/* Every malformed command line ends here, so an exit status of 2 always means the client was
   misused rather than that a service failed. */
static int usage(void) {
    fprintf(stderr, "usage: services_client [--log FILE] SERVICE [ARG...]\n");
    return 2;
}

/* Takes over the returned string: a non-NULL result is printed and then freed, so the text
   services are used as handing back heap memory. */
static void print_text(char *text) {
    if (text == NULL) {
        printf("(null)\n");
    } else {
        printf("result=%s\n", text);
        free(text);
    }
}

/* One pointer type per call shape; each table below holds only services of that shape, so one loop
   and one argument-count check serve the whole table. */
typedef char *(*text_service)(const char *);
typedef int (*path_service)(const char *);
typedef int (*pair_service)(const char *, const char *);
typedef int (*probe_service)(void);

int main(int argc, char **argv) {
    int i = 1;
    /* "--log" is recognised only as the first argument and only with a value after it; a lone
       "--log" is taken as the service name and is rejected as unknown. */
    if (i + 1 < argc && strcmp(argv[i], "--log") == 0) {
        log_path = argv[i + 1];
        i += 2;
    }
    if (i >= argc) return usage();
    const char *name = argv[i++];
    const int nargs = argc - i;
    char **args = argv + i;

    static const struct { const char *name; text_service fn; } texts[] = {
        {"get_cd_dev", get_cd_dev}, {"get_fs_type", get_fs_type}, {"get_cd_mpoint", get_cd_mpoint}};
    static const struct { const char *name; path_service fn; } paths[] = {
        {"is_isofs", is_isofs}, {"is_nonlocal", is_nonlocal}, {"makedir", makedir},
        {"removedir", removedir}, {"remove_directory", remove_directory}};
    static const struct { const char *name; pair_service fn; } pairs[] = {
        {"untar", untar}, {"copy_file", copy_file}};
    static const struct { const char *name; probe_service fn; } probes[] = {
        {"check_make", check_make}, {"check_gcc", check_gcc},
        {"check_kernel_sources", check_kernel_sources}, {"arch_x86_64", arch_x86_64},
        {"check_ia32_support", check_ia32_support}, {"check_debian_x64", check_debian_x64}};

    /* Once a name matches, a wrong argument count returns the usage error at once instead of
       searching the later tables. */
    for (size_t k = 0; k < sizeof texts / sizeof texts[0]; ++k)
        if (strcmp(name, texts[k].name) == 0) {
            if (nargs != 1) return usage();
            print_text(texts[k].fn(args[0]));
            return 0;
        }
    for (size_t k = 0; k < sizeof paths / sizeof paths[0]; ++k)
        if (strcmp(name, paths[k].name) == 0) {
            if (nargs != 1) return usage();
            printf("result=%d\n", paths[k].fn(args[0]));
            return 0;
        }
    for (size_t k = 0; k < sizeof pairs / sizeof pairs[0]; ++k)
        if (strcmp(name, pairs[k].name) == 0) {
            if (nargs != 2) return usage();
            printf("result=%d\n", pairs[k].fn(args[0], args[1]));
            return 0;
        }
    for (size_t k = 0; k < sizeof probes / sizeof probes[0]; ++k)
        if (strcmp(name, probes[k].name) == 0) {
            if (nargs != 0) return usage();
            printf("result=%d\n", probes[k].fn());
            return 0;
        }
    if (strcmp(name, "set_param") == 0) {
        if (nargs != 3) return usage();
        printf("result=%d\n", set_param(args[0], args[1], args[2]));
        return 0;
    }
    /* do_umount's result is not used, so success is reported as the fixed word "done". */
    if (strcmp(name, "do_umount") == 0) {
        if (nargs != 2) return usage();
        do_umount(args[0], args[1]);
        printf("done\n");
        return 0;
    }
    if (strcmp(name, "copy_files_array") == 0) {
        /* copy_files_array DEST FILE...: the files as a NULL-terminated list */
        if (nargs < 1) return usage();
        /* nargs slots hold the nargs-1 file names plus the NULL end: for "copy_files_array /dst a
           b", nargs is 3 and list is {a, b, NULL}; with only DEST, list is {NULL}. */
        const char **list = calloc((size_t)nargs, sizeof *list);
        /* Allocation failure exits with 1, which keeps it apart from the usage status 2. */
        if (list == NULL) return 1;
        for (int k = 1; k < nargs; ++k) list[k - 1] = args[k];
        list[nargs - 1] = NULL;
        printf("result=%d\n", copy_files_array(list, args[0]));
        free(list);
        return 0;
    }
    return usage();
}
