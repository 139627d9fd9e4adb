"""The library's checks for the server products and their screens, as another
installer meets them: a C client built against the installed library calls
one function in the sandbox, in a medium of recording fakes, unattended or in
a real terminal (tmux, 80x25).  The server product's tools exist only inside
the sandbox."""

import os
import re
import subprocess
import time
import unittest

from harness import (DEFAULT_LOG, STAMP, Medium, SandboxTestCase, TerminalTestCase, build_client,
                     flatten)

PRODUCT = "Corvane Management Console"
KVERSION = subprocess.run(["uname", "-r"], capture_output=True, text=True).stdout.strip()

CLI = "/usr/bin/cvnctl"
SRVCTL = "/usr/bin/cvnsrvctl"
INIT = "/etc/init.d/corvane-server"
CHECK = "InstallationCheck"
CPU_CHECK = "installer/cpu_check"
CONFLICT_CHECK = "installer/conflict_check"
CVW_REMOVE = "installer/cvw_remove"

SHUTDOWN = ("cvnsrvctl", ["shutdown", "--force"])
INIT_STOP = ("corvane-server", ["stop"])
RUN_CHECK = (CHECK, [])

CONFIRM = "Are you sure you want to cancel?"
REMOVED = ("Congratulations!\n\nYou have successfully removed Corvane Management Console for "
           "Linux.\n\n")
SETTINGS_LABEL = "Remove all settings of the product as well"
XEN_TITLE = "Xen Virtualization Layer Detected"
WORKSTATION_WAIT = "Please wait while Corvane Workstation 2.2 uninstallation is in progress"
WORKSTATION_ERROR = "Error while removing Corvane Workstation 2.2."

ACTION_INSTALL, ACTION_UPGRADE, ACTION_REMOVE = 1, 2, 3


def backend_args(options, manifest):
    """The backend's argument vector as the shell hands it over."""
    return (["--verbose", "--logfile=" + DEFAULT_LOG, "--progress",
             "--define=kversion=" + KVERSION] + options.split() + [manifest])


def results(text):
    return dict(line.split("=", 1) for line in text.splitlines() if "=" in line)


class ClientTestCase(SandboxTestCase):
    """The client, a sandbox and a medium that holds only what a test puts there."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.client = build_client("checks_client.c")

    def fresh(self):
        """A new sandbox and medium, for the next case of a table."""
        self.setUp()

    def server_tools(self, *paths):
        """Recording fakes of the server product's tools, inside the sandbox only."""
        for path in paths:
            self.medium.fake_host(self.sandbox, path)

    def calls(self):
        return [(c.name, c.args) for c in self.medium.calls()]

    def run_client(self, *args, env=None):
        """Calls a function unattended, in the medium; returns the Result."""
        return self.sandbox.run([self.client, "--unattended", "--log", DEFAULT_LOG] + list(args),
                                cwd=self.medium.root, env=env)

    def assertLog(self, entries):
        """The log holds exactly `entries` (regular expressions), each stamped."""
        self.assertRegex(self.sandbox.log(), "^" + "".join(STAMP + e for e in entries) + "$")


# ---------------------------------------------------------------------------
# Unattended


class RunningServer(ClientTestCase):
    def test_unattended_outcomes(self):
        all_tools = (CLI, SRVCTL, INIT)
        cases = [
            # what, server tools, the check's exit, result, calls
            ("server running, tools present", all_tools, 113, 0,
             [RUN_CHECK, SHUTDOWN, INIT_STOP]),
            ("112 counts as running too", all_tools, 112, 0, [RUN_CHECK, SHUTDOWN, INIT_STOP]),
            ("running, no control tool: the init script stops it", (CLI, INIT), 113, 0,
             [RUN_CHECK, INIT_STOP]),
            ("running, neither control tool nor init script", (CLI,), 112, 0, [RUN_CHECK]),
            ("not running: only the init-script stop", all_tools, 0, 0, [RUN_CHECK, INIT_STOP]),
            ("check fails: no retry, result 1, the init-script stop still runs", all_tools, 1, 1,
             [RUN_CHECK, INIT_STOP]),
            ("any other status", all_tools, 255, 1, [RUN_CHECK, INIT_STOP]),
        ]
        for what, tools, code, result, calls in cases:
            with self.subTest(what):
                self.fresh()
                self.server_tools(*tools)
                self.medium.fake(CHECK)
                self.medium.behave(CHECK, out="The server is busy.\n", code=code)
                run = self.run_client("running")
                self.assertEqual((0, "result=%d\n" % result, ""),
                                 (run.returncode, run.stdout, run.stderr))
                self.assertEqual(calls, self.calls())

    def test_log_of_a_shutdown(self):
        self.server_tools(CLI, SRVCTL, INIT)
        self.medium.fake(CHECK)
        self.medium.behave(CHECK, out="The server is running.\n", code=113)
        self.medium.behave(SRVCTL, out="Stopped.\n")
        self.assertEqual("result=0\n", self.run_client("running").stdout)
        self.assertLog([
            r"The server is running\.\n",
            r"execCmd: \./InstallationCheck \[113\]\n",
            r"Stopped\.\n",
            r"execCmd: /usr/bin/cvnsrvctl shutdown --force 2>&1 \[0\]\n",
            r"execCmd: /etc/init.d/corvane-server stop 2>&1 \[0\]\n",
        ])

    def test_without_the_command_line_tool_nothing_runs(self):
        self.server_tools(SRVCTL, INIT)
        self.medium.fake(CHECK)
        self.medium.behave(CHECK, code=113)
        run = self.run_client("running")
        self.assertEqual((0, "result=0\n", ""), (run.returncode, run.stdout, run.stderr))
        self.assertEqual([], self.calls())
        self.assertLog([r"The file /usr/bin/cvnctl cannot be found\.\n"])

    def test_failed_check_without_text_ui_is_not_retried_even_when_not_unattended(self):
        # Without the text UI the retry question would answer "Retry" for ever.
        self.server_tools(CLI)
        self.medium.fake(CHECK)
        self.medium.behave(CHECK, code=1)
        run = self.sandbox.run([self.client, "--log", DEFAULT_LOG, "running"],
                               cwd=self.medium.root, timeout=20)
        self.assertEqual((0, "result=1\n"), (run.returncode, run.stdout))
        self.assertEqual([RUN_CHECK], self.calls())

    def test_missing_check_program_counts_as_a_failed_check(self):
        self.server_tools(CLI, INIT)
        run = self.run_client("running")
        self.assertEqual((0, "result=1\n"), (run.returncode, run.stdout))
        self.assertEqual([INIT_STOP], self.calls())
        self.assertIn("execCmd: ./InstallationCheck [127]\n", self.sandbox.log())


class Processor(ClientTestCase):
    def test_hardware_virtualization_passes_the_status_on(self):
        cases = [
            # where the check lies, its exit, result, path in the log
            (CPU_CHECK, 3, 3, "./installer/cpu_check"),
            (CPU_CHECK, 0, 0, "./installer/cpu_check"),
            ("cpu_check", 7, 7, "./cpu_check"),  # beside installer/, when not in it
            (None, 0, 0, "(null)"),
        ]
        for where, code, result, logged in cases:
            with self.subTest(where=where, code=code):
                self.fresh()
                if where:
                    self.medium.fake(where)
                    self.medium.behave(where, code=code)
                run = self.run_client("hardware")
                self.assertEqual((0, "result=%d\n" % result), (run.returncode, run.stdout))
                self.assertEqual([("cpu_check", [])] if where else [], self.calls())
                self.assertTrue(self.sandbox.log().endswith(
                    ": check_hardware_virtualization: %s return %d\n" % (logged, result)),
                    self.sandbox.log())

    def test_installer_directory_wins_over_the_medium_top(self):
        self.medium.fake(CPU_CHECK)
        self.medium.behave(CPU_CHECK, code=4)
        self.medium.write("cpu_check", "#!/bin/sh\nexit 9\n", 0o755)
        self.assertEqual("result=4\n", self.run_client("hardware").stdout)

    def test_long_mode_follows_the_grep_test(self):
        # A fake grep first on the path answers for the processor.
        for code, result in ((0, 1), (1, 0), (2, 0)):
            with self.subTest(grep_exit=code):
                self.fresh()
                self.medium.fake_host(self.sandbox, "/usr/local/bin/grep")
                self.medium.behave("grep", code=code)
                run = self.run_client("cpu64", env={"PATH": "/usr/local/bin:/usr/bin:/bin"})
                self.assertEqual((0, "result=%d\n" % result), (run.returncode, run.stdout))
                self.assertEqual([("grep", ["-qs", r"^flags\>.*\<lm\>", "/proc/cpuinfo"])],
                                 self.calls())
                self.assertIn(r"execCmd: grep -qs '^flags\>.*\<lm\>' /proc/cpuinfo [%d]" % code,
                              self.sandbox.log())


class Conflicts(ClientTestCase):
    def test_unattended_outcomes(self):
        cases = [
            # what, the check's exit (None: missing), result, path in the log
            ("removable product: skipped", 1, 0, "./installer/conflict_check"),
            ("older workstation: skipped", 2, 0, "./installer/conflict_check"),
            ("other status: returned", 3, 3, "./installer/conflict_check"),
            ("no conflict", 0, 0, "./installer/conflict_check"),
            ("no check program", None, 0, "(null)"),
        ]
        for what, code, result, logged in cases:
            with self.subTest(what):
                self.fresh()
                self.medium.fake(Medium.BACKEND)
                self.medium.fake(CVW_REMOVE)
                if code is not None:
                    self.medium.fake(CONFLICT_CHECK)
                    self.medium.behave(CONFLICT_CHECK, out="Corvane Workstation 2.2 found.\n",
                                       code=code)
                # The action is only changed by a removal, which is never the
                # unattended answer.
                run = self.run_client("--action", str(ACTION_UPGRADE), "conflicts")
                self.assertEqual((0, "result=%d\naction=2\n" % result, ""),
                                 (run.returncode, run.stdout, run.stderr))
                self.assertEqual([("conflict_check", [])] if code is not None else [],
                                 self.calls())
                self.assertTrue(self.sandbox.log().endswith(
                    ": check conflict products: %s return %d\n" % (logged, result)),
                    self.sandbox.log())


class ScreensWithoutTextUI(ClientTestCase):
    """What the screens answer and print when no text UI runs."""

    def test_answers_and_output(self):
        cases = [
            # arguments, standard output
            (["xen", "7"], "is_xen=0\n"),
            (["removefinish", "1", "1", "1"], REMOVED + "\nresult=0\ncheckbox=1\n"),
            (["removefinish", "0", "0", "0"], REMOVED + "\nresult=0\ncheckbox=0\n"),
        ]
        for args, stdout in cases:
            with self.subTest(args=args):
                run = self.run_client(*args)
                self.assertEqual((0, stdout, ""), (run.returncode, run.stdout, run.stderr))
                self.assertEqual("", self.sandbox.log())

    def test_questions_of_the_checks_are_not_printed(self):
        self.server_tools(CLI)
        self.medium.fake(CHECK)
        self.medium.behave(CHECK, out="Running.\n", code=113)
        self.medium.fake(CONFLICT_CHECK)
        self.medium.behave(CONFLICT_CHECK, out="Conflict.\n", code=1)
        for args, stdout in ((["running"], "result=0\n"),
                             (["conflicts"], "result=0\naction=1\n")):
            with self.subTest(args=args):
                run = self.run_client(*args)
                self.assertEqual((0, stdout, ""), (run.returncode, run.stdout, run.stderr))


class FileExists(ClientTestCase):
    def test_status_not_truth(self):
        self.medium.write("readable", "x\n")
        os.symlink("missing", self.medium.path("dangling"))
        cases = [("readable", 0), ("missing", 1), ("dangling", 1), ("", 1),
                 (self.medium.path("readable"), 0), ("installer", 0)]
        for path, result in cases:
            with self.subTest(path=path):
                run = self.run_client("file_exists", path)
                self.assertEqual((0, "result=%d\n" % result), (run.returncode, run.stdout))


# ---------------------------------------------------------------------------
# In a terminal



class InTerminal(ClientTestCase, TerminalTestCase):
    """The client with the text UI, in the medium, in an 80x25 terminal."""

    def start(self, *args):
        self.out = os.path.join(self.tmp, "out")
        argv = ["env", "-C", self.medium.root, self.client, "--newt", "--log", DEFAULT_LOG,
                "--out", self.out] + list(args)
        self.term.start(self.sandbox.command(argv))

    def finish(self, code=0):
        """Waits for the end; checks the exit code; returns the printed results
        (none when the function ended the run)."""
        self.assertEqual(code, self.term.wait_exit(), self.term.screen())
        with open(self.out) as f:
            return results(f.read())

    def wait_calls(self, name, n, timeout=10.0):
        deadline = time.monotonic() + timeout
        while len(self.medium.calls(name)) < n:
            if time.monotonic() > deadline:
                self.fail("%s ran %d times; screen:\n%s"
                          % (name, len(self.medium.calls(name)), self.term.screen()))
            time.sleep(0.05)

    def assertExitLogged(self, code):
        self.assertTrue(self.sandbox.log().endswith(": Exiting with code %d\n" % code),
                        self.sandbox.log())


class RunningServerWarning(InTerminal):
    def setUp(self):
        super().setUp()
        self.server_tools(CLI, SRVCTL, INIT)
        self.medium.fake(CHECK)
        self.medium.behave(CHECK, code=113)

    def test_go_on_shuts_the_server_down(self):
        self.start("--action", str(ACTION_UPGRADE), "running")
        screen = flatten(self.term.wait_for("Do you want to proceed"))
        self.assertIn("┤ Warning ├", self.term.screen())
        self.assertIn("You are about to start upgrading Corvane Server. All running virtual "
                      "machines will be shut down and all active connections will be closed.",
                      screen)
        self.assertIn("Do you want to proceed to upgrading?", screen)
        self.term.send("Enter")  # the focus starts on "Next >"
        self.assertEqual({"result": "0"}, self.finish())
        self.assertEqual([RUN_CHECK, SHUTDOWN, INIT_STOP], self.calls())

    def test_cancel_is_confirmed(self):
        self.start("running")
        self.term.wait_for("Do you want to proceed to installing?")
        self.term.send("Tab", "Enter")
        self.term.wait_for(CONFIRM)
        self.term.send("Enter")  # " No ": back to the warning
        self.term.wait_gone(CONFIRM)
        self.term.wait_for("Do you want to proceed to installing?")
        self.term.send("Enter")  # "Cancel" kept the focus
        self.term.wait_for(CONFIRM)
        self.term.send("BTab", "Enter")  # " Yes "
        self.assertEqual({}, self.finish(10))
        self.assertEqual([RUN_CHECK], self.calls())  # neither shutdown nor init-script stop
        self.assertExitLogged(10)


class RunningServerRetry(InTerminal):
    def setUp(self):
        super().setUp()
        self.server_tools(CLI, INIT)
        self.medium.fake(CHECK)

    def test_retry_and_cancel(self):
        cases = [
            # what, first output, second run (output, exit), keys after the retry
            # question came back (None: it does not), result, runs of the check
            ("retry, then the check passes", "Cannot reach the server.\n", (None, 0), None,
             "0", 2),
            ("retry, a silent failure keeps the first text, then cancel",
             "Cannot reach the server.\n", ("", 1), ["Tab", "Enter", CONFIRM, "F12"], "1", 2),
            ("retry, a new text replaces it, then cancel", "Cannot reach the server.\n",
             ("Still no server.\n", 1), ["Tab", "Enter", CONFIRM, "BTab", "Enter"], "1", 2),
        ]
        for what, first, (second_out, second_code), keys, result, runs in cases:
            with self.subTest(what):
                self.fresh()
                self.medium.behave(CHECK, out=first, code=1, call=1)
                # The second run takes a moment, so that the question can be
                # seen to go and come back.
                self.medium.behave(CHECK, out=second_out, code=second_code, call=2,
                                   script="sleep 0.5\n")
                self.start("running")
                screen = self.term.wait_for("Cannot reach the server.")
                self.assertIn("┤ Error ├", screen)
                self.assertIn("Retry", screen)
                self.term.send("Enter")  # the focus starts on "Retry"
                self.wait_calls(CHECK, 2)
                if keys is not None:
                    self.term.wait_gone("Retry")
                    self.term.wait_for((second_out or first).strip())
                for key in keys or []:
                    if key == CONFIRM:
                        self.term.wait_for(CONFIRM)
                    else:
                        self.term.send(key)
                self.assertEqual({"result": result}, self.finish())
                self.assertEqual([RUN_CHECK] * runs + [INIT_STOP], self.calls())

    def test_without_output_the_question_has_an_empty_text(self):
        self.medium.behave(CHECK, code=1)
        self.start("running")
        screen = self.term.wait_for("Retry")
        inside = [line[line.index("│") + 1:line.rindex("│")] for line in screen.splitlines()
                  if line.count("│") >= 2]
        self.assertEqual([], [line for line in inside
                              if line.strip("┌┐└┘─│ ") and "Retry" not in line], screen)
        self.term.send("Tab", "Enter")
        self.term.wait_for(CONFIRM)
        self.term.send("BTab", "Enter")
        self.assertEqual({"result": "1"}, self.finish())


class ConflictQuestion(InTerminal):
    TITLE = "%s Installer" % PRODUCT

    def conflict(self, code, text="Corvane Remote Agent 1.0 is installed.\n"):
        self.medium.fake(CONFLICT_CHECK)
        self.medium.behave(CONFLICT_CHECK, out=text, code=code)
        self.medium.fake(Medium.BACKEND)
        self.medium.write("Manifest", "name=sample\n")

    def ask(self, code, text="Corvane Remote Agent 1.0 is installed."):
        self.conflict(code, text + "\n")
        self.start("--action", str(ACTION_UPGRADE), "conflicts")
        screen = self.term.wait_for(text)
        self.assertIn("┤ %s ├" % self.TITLE, screen)
        row = [line for line in screen.splitlines() if "Cancel" in line][0]
        self.assertEqual(["Next", "Skip", "Cancel"], re.findall(r"│ *(\w+) *│", row))
        return screen

    def test_next_removes_the_product_through_the_backend(self):
        self.ask(1)
        self.term.send("Enter")  # the focus starts on "Next"
        self.assertEqual({"result": "0", "action": str(ACTION_INSTALL)}, self.finish())
        self.assertEqual([("conflict_check", []),
                          ("installer-cli", backend_args("-e", "Manifest"))], self.calls())
        log = self.sandbox.log()
        self.assertIn(": exec_with_progress: ./installer-cli --verbose --logfile=%s --progress "
                      "--define=\"kversion=$(uname -r)\"     -e Manifest 2>&1 0\n" % DEFAULT_LOG,
                      log)
        self.assertTrue(log.endswith(
            ": check conflict products: ./installer/conflict_check return 0\n"), log)

    def test_failed_removal_ends_the_run(self):
        self.conflict(1)
        self.medium.behave(Medium.BACKEND, code=1)
        self.start("conflicts")
        self.term.wait_for("Corvane Remote Agent")
        self.term.send("Enter")
        self.term.wait_for("Error during configuration")
        self.term.send("Enter")
        self.assertEqual({}, self.finish(1))
        self.assertExitLogged(1)

    def test_skip_and_cancel(self):
        cases = [
            # conflict status, keys, exit code, results
            (1, ["Tab", "Enter"], 0, {"result": "0", "action": str(ACTION_UPGRADE)}),
            (2, ["Tab", "Enter"], 0, {"result": "0", "action": str(ACTION_UPGRADE)}),
            (1, ["Tab", "Tab", "Enter"], 10, {}),  # no confirmation
            (2, ["Tab", "Tab", "Enter"], 10, {}),
        ]
        for code, keys, exit_code, printed in cases:
            with self.subTest(status=code, keys=keys):
                self.fresh()
                self.medium.fake(CVW_REMOVE)
                self.ask(code)
                self.term.send(*keys)
                self.assertEqual(printed, self.finish(exit_code))
                self.assertEqual([("conflict_check", [])], self.calls())
                if exit_code:
                    self.assertExitLogged(exit_code)

    def test_other_statuses_ask_nothing(self):
        for code in (0, 3):
            with self.subTest(status=code):
                self.fresh()
                self.conflict(code)
                self.start("conflicts")
                self.assertEqual({"result": str(code), "action": str(ACTION_INSTALL)},
                                 self.finish())
                self.assertEqual([("conflict_check", [])], self.calls())

    def test_next_removes_the_older_workstation(self):
        self.medium.fake(CVW_REMOVE)
        self.medium.behave(CVW_REMOVE, script="sleep 1\n")
        self.ask(2, "Corvane Workstation 2.2 is installed.")
        self.term.send("Enter")
        self.term.wait_for(WORKSTATION_WAIT)
        self.assertEqual({"result": "0", "action": str(ACTION_UPGRADE)}, self.finish())
        self.assertEqual([("conflict_check", []), ("cvw_remove", [])], self.calls())
        log = self.sandbox.log()
        self.assertIn(": execCmd: ./installer/cvw_remove [0]\n", log)
        self.assertTrue(log.endswith(
            ": check conflict products: ./installer/cvw_remove return 0\n"), log)

    def test_missing_removal_program_is_an_error(self):
        self.ask(2, "Corvane Workstation 2.2 is installed.")
        self.term.send("Enter")
        screen = self.term.wait_for(WORKSTATION_ERROR)
        self.assertIn("┤ Error ├", screen)
        self.term.send("Enter")
        self.assertEqual({}, self.finish(1))
        self.assertIn(": Error: %s\n" % WORKSTATION_ERROR, self.sandbox.log())
        self.assertExitLogged(1)


class XenQuestion(InTerminal):
    def test_entries_and_answers(self):
        cases = [
            # keys, exit code, results
            (["Enter"], 0, {"is_xen": "0"}),
            (["Down", "Enter"], 0, {"is_xen": "1"}),
            (["Down", "Tab", "Enter"], 0, {"is_xen": "1"}),  # "Next >"
            (["Tab", "Tab", "Enter", CONFIRM, "F12"], 10, {}),
        ]
        for keys, exit_code, printed in cases:
            with self.subTest(keys=keys):
                self.fresh()
                self.start("xen", "7")
                screen = self.term.wait_for(XEN_TITLE)
                self.assertIn("The installer has detected the Xen virtualization layer on the "
                              "server. Please choose what you want to migrate to the Corvane "
                              "server.", flatten(screen))
                self.assertIn("Migrate the entire server", screen)
                self.assertIn("Migrate Xen virtual machines only", screen)
                for key in keys:
                    if key == CONFIRM:
                        self.term.wait_for(CONFIRM)
                    else:
                        self.term.send(key)
                self.assertEqual(printed, self.finish(exit_code))
                if exit_code:
                    self.assertExitLogged(exit_code)


class RemovalFinish(InTerminal):
    TITLE = "%s Installation Completed" % PRODUCT

    def test_check_box_and_buttons(self):
        cases = [
            # checkbox_select, show_reboot, reboot_is_default, tick it, keys, result, box after
            ("1", "0", "0", False, ["Enter"], "0", "1"),
            ("0", "0", "0", True, ["Tab", "Enter"], "0", "1"),
            ("1", "1", "1", False, ["Enter"], "1", "1"),
            ("0", "1", "0", True, ["Tab", "Tab", "Enter"], "1", "1"),
            ("1", "1", "0", True, ["Escape"], "0", "0"),
        ]
        for select, show, default, tick, keys, result, after in cases:
            with self.subTest(select=select, show_reboot=show, default=default, tick=tick,
                              keys=keys):
                self.fresh()
                self.start("removefinish", select, show, default)
                screen = self.term.wait_for(SETTINGS_LABEL)
                self.assertIn("┤ %s ├" % self.TITLE, screen)
                self.assertIn("You have successfully removed %s for Linux." % PRODUCT,
                              flatten(screen))
                self.assertIn("[%s] %s" % ("*" if select == "1" else " ", SETTINGS_LABEL),
                              screen)
                self.assertEqual(show == "1", "Reboot" in screen)
                if tick:
                    # From the focused button back to the check box.
                    self.term.send(*["BTab"] * (2 if default == "1" else 1), "Space")
                    self.term.wait_for("[%s] Remove" % (" " if select == "1" else "*"))
                self.term.send(*keys)
                self.assertEqual({"result": result, "checkbox": after}, self.finish())


if __name__ == "__main__":
    unittest.main()
