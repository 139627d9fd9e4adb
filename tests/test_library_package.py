"""The installer library as another installer meets it: installed with
`cmake --install` into a prefix of its own, its headers included from C,
the archive linked through pkg-config or CMake's find_package, and the
sample installer of examples/ built both ways and run."""

import os
import shutil
import subprocess
import unittest

from harness import (SOURCE_DIR, STAMP, Sandbox, TempDirTestCase, Terminal, build_client,
                     installed_package, package_env)

HEADERS = ["install.h", "misc.h", "instnewt.h", "cvninstall.h"]
EXAMPLE = os.path.join(SOURCE_DIR, "examples", "sample_installer")


def run(argv, **kwargs):
    return subprocess.run(argv, capture_output=True, text=True, timeout=300, **kwargs)


class InstalledTree(unittest.TestCase):
    """What `cmake --install` leaves in the prefix."""

    @classmethod
    def setUpClass(cls):
        cls.prefix = installed_package()

    def test_holds_the_public_headers_and_no_private_one(self):
        headers = sorted(os.listdir(os.path.join(self.prefix, "include", "cvninst")))
        self.assertEqual(sorted(HEADERS), headers)
        for relative in ("lib/libcvninst.a", "lib/pkgconfig/cvninst.pc",
                         "lib/cmake/cvninst/cvninstConfig.cmake",
                         "lib/cmake/cvninst/cvninstConfigVersion.cmake",
                         "lib/cmake/cvninst/cvninstTargets.cmake"):
            self.assertTrue(os.path.isfile(os.path.join(self.prefix, relative)), relative)

    def test_archive_holds_everything_but_main(self):
        symbols = run(["nm", "--defined-only", "-g", os.path.join(self.prefix, "lib",
                                                                 "libcvninst.a")]).stdout
        names = {line.split()[-1] for line in symbols.splitlines() if len(line.split()) == 3}
        self.assertNotIn("main", names)
        # the settings a client sets, and functions of every module
        wanted = ("log_path", "unattended", "innewt", "action", "progress", "width",
                     "write_log", "execCmd", "Error", "insExit", "scrChoise", "install_full",
                     "run_cli_installer_parted", "check_running_corvane", "check_conflicts",
                     "ask_xen_installation", "get_cd_dev", "set_param", "check_kernel_sources",
                  "get_action_name", "check_file", "winProgress", "showProgress",
                  "transTotalSize", "depDialog", "missedPackages", "openTemp", "swapfd",
                  "getProxyUserPassInput", "read_stdin", "passwdfilter", "newtCompactButtonBar")
        self.assertEqual([], [name for name in wanted if name not in names])

    def test_pkg_config_names_the_static_dependencies(self):
        env = package_env(self.prefix)
        cflags = run(["pkg-config", "--cflags", "cvninst"], env=env, check=True).stdout.split()
        includes = [os.path.realpath(f[2:]) for f in cflags if f.startswith("-I")]
        self.assertIn(os.path.realpath(os.path.join(self.prefix, "include", "cvninst")), includes)
        libs = run(["pkg-config", "--libs", "--static", "cvninst"], env=env,
                   check=True).stdout.split()
        for flag in ("-lcvninst", "-lnewt", "-lslang", "-lpopt", "-lstdc++", "-lpthread"):
            self.assertIn(flag, libs)

    def test_every_header_compiles_alone_and_together(self):
        include = os.path.join(self.prefix, "include", "cvninst")
        sets = [[h] for h in HEADERS] + [HEADERS, list(reversed(HEADERS))]
        compilers = [("cc", "c99", ".c"), ("cc", "c11", ".c"), ("c++", "c++11", ".cpp")]
        tmp = self.scratch_dir()
        for compiler, std, suffix in compilers:
            for headers in sets:
                source = os.path.join(tmp, "check" + suffix)
                with open(source, "w") as f:
                    f.write("".join("#include <%s>\n" % h for h in headers))
                    f.write("int check(void);\nint check(void) { return 0; }\n")
                proc = run([compiler, "-std=" + std, "-pedantic-errors", "-Wall", "-Wextra",
                            "-Werror", "-fsyntax-only", "-I" + include, source])
                self.assertEqual(0, proc.returncode, "%s %s %s:\n%s"
                                 % (compiler, std, headers, proc.stderr))

    def test_c_lists_pass_without_casts(self):
        # A C installer's lists are `const char *[]` and `list_s []`.
        tmp = self.scratch_dir()
        source = os.path.join(tmp, "lists.c")
        with open(source, "w") as f:
            f.write("#include <stddef.h>\n#include <install.h>\n#include <misc.h>\n#include <instnewt.h>\n"
                    "int lists(void);\n"
                    "int lists(void) {\n"
                    "  const char *files[] = {\"a\", \"b\", NULL};\n"
                    "  const list_s entries[] = {{\"One\", 1}, {NULL, 0}};\n"
                    "  return copy_files_array(files, \"/tmp\") + check_archive_packages(files)\n"
                    "      + scrSelectAction(\"t\", \"x\", entries, 0);\n"
                    "}\n")
        proc = run(["cc", "-std=c99", "-pedantic-errors", "-Wall", "-Wextra", "-Werror",
                    "-fsyntax-only", "-I" + os.path.join(self.prefix, "include", "cvninst"),
                    source])
        self.assertEqual(0, proc.returncode, proc.stderr)

    def test_client_may_use_the_names_of_this_installers_start_up(self):
        # Another installer has its own main, usage text and option flags;
        # linking the backend runs must not drag in this installer's.
        source = os.path.join(self.scratch_dir(), "own_start_up.c")
        with open(source, "w") as f:
            f.write("#include <stdio.h>\n#include <cvninstall.h>\n#include <misc.h>\n"
                    "int help = 7;\nint show_version;\nconst char *progName = \"own\";\n"
                    "char *progPath;\nconst char *dirPath;\n"
                    "void usage(void);\nvoid usage(void) { puts(progName); }\n"
                    "int main(int argc, char **argv) {\n"
                    "  (void)argv; if (argc > 5) install_full();\n"
                    "  usage(); printf(\"%d %s\\n\", help, get_action_name(ACTION_REMOVE));\n"
                    "  return 0;\n}\n")
        program = build_client(source, output_dir=self.scratch_dir())
        self.assertEqual("own\n7 removing\n", run([program]).stdout)

    def scratch_dir(self):
        tmp = os.path.join(self.prefix, "tmp-" + self.id().rsplit(".", 1)[-1])
        os.makedirs(tmp, exist_ok=True)
        return tmp


class SampleInstaller(TempDirTestCase):
    """The example client, built against the installed package with
    pkg-config (its Makefile) and with find_package (its CMakeLists.txt)."""

    LOG = "/var/log/tidewater-notes-install.log"
    programs = {}

    @classmethod
    def setUpClass(cls):
        prefix = installed_package()
        work = os.path.join(prefix, "example")
        shutil.rmtree(work, ignore_errors=True)
        shutil.copytree(EXAMPLE, work)
        env = package_env(prefix)
        made = run(["make", "-C", work], env=env)
        assert made.returncode == 0, made.stdout + made.stderr
        cls.programs["pkg-config"] = os.path.join(work, "sample_installer")
        build = os.path.join(prefix, "example-build")
        configured = run(["cmake", "-S", work, "-B", build, "-DCMAKE_PREFIX_PATH=" + prefix])
        assert configured.returncode == 0, configured.stdout + configured.stderr
        built = run(["cmake", "--build", build])
        assert built.returncode == 0, built.stdout + built.stderr
        cls.programs["find_package"] = os.path.join(build, "sample_installer")

    def setUp(self):
        super().setUp()
        self.sandbox = Sandbox(os.path.join(self.tmp, "sandbox"))
        self.target = os.path.join(self.tmp, "notes dir")

    def test_unattended_run_of_both_builds(self):
        for how, program in self.programs.items():
            with self.subTest(how):
                shutil.rmtree(self.target, ignore_errors=True)
                result = self.sandbox.run([program, "-u", self.target])
                self.assertEqual(0, result.returncode, result)
                self.assertEqual(
                    "Tidewater Notes 1.0 will be installed into %s.\n\nDo you want to go on?\n"
                    "Congratulations!\n\nYou have successfully installed Tidewater Notes 1.0.\n\n"
                    % self.target, result.stdout)
                self.assertEqual("", result.stderr)
                with open(os.path.join(self.target, "notes.conf")) as f:
                    self.assertEqual("datadir=%s/data\n" % self.target, f.read())
                log = self.sandbox.log(self.LOG)
                self.assertRegex(log, STAMP + "Tidewater Notes 1.0 installer started.\n")
                self.assertRegex(log, STAMP + "Tidewater Notes installed into ")

    def test_usage_error_is_2(self):
        result = self.sandbox.run([self.programs["pkg-config"], "-x"])
        self.assertEqual(2, result.returncode)
        self.assertIn("Usage: sample_installer", result.stderr)

    def test_interactive_run_and_cancel(self):
        program = self.programs["pkg-config"]
        for answer, code in (("go on", 0), ("cancel", 10)):
            with self.subTest(answer), Terminal(self.tmp) as term:
                shutil.rmtree(self.target, ignore_errors=True)
                term.start(self.sandbox.command([program, self.target]))
                term.wait_for("Tidewater Notes 1.0 Installer")
                term.wait_for("Do you want to go on?")
                if answer == "go on":
                    term.send("Enter")
                    term.wait_for("You have successfully installed Tidewater Notes 1.0.")
                    term.send("Enter")
                else:
                    term.send("Tab", "Enter")
                    term.wait_for("Are you sure you want to cancel?")
                    term.send("Tab", "Enter")
                self.assertEqual(code, term.wait_exit())
                self.assertEqual(answer == "go on",
                                 os.path.exists(os.path.join(self.target, "notes.conf")))
                self.assertEqual([4, 4, 1, 7], self.sandbox.printk())


if __name__ == "__main__":
    unittest.main()
