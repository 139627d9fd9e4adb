"""The busy indicator of the command runner and the progress bar of the
progress runner, seen in a real terminal of 80x25.  The runners are driven by
tools/runner_driver inside the sandbox."""

import os
import re
import subprocess
import time
import unittest

from harness import TerminalTestCase, tool

BUSY_TEXT = "Please wait while downloading is in progress"
LOG = "/var/log/runners.log"


class RunnerTerminalTestCase(TerminalTestCase):
    def start_driver(self, *args, tui=True):
        argv = [tool("runner_driver")]
        if tui:
            argv += ["--tui", "--hold"]
        argv += ["--log", LOG] + list(args)
        self.term.start(self.sandbox.command(argv))

    def script(self, name, text):
        """A shell script in the test's directory; returns the command running it."""
        path = os.path.join(self.tmp, name)
        with open(path, "w") as f:
            f.write(text)
        return "sh " + path

    def finish(self):
        """Ends a held text UI and returns what the driver printed."""
        self.term.wait_for("Runs finished")
        self.term.send("Enter")
        return self.printed()

    def printed(self):
        """What the driver left in the terminal once it ended.  The pane's
        history is read too: the note tmux writes under the last line of a
        finished command may scroll the first line off the screen."""
        self.assertEqual(0, self.term.wait_exit())
        return subprocess.run(["tmux", "-S", self.term.socket, "capture-pane", "-p", "-S", "-50"],
                              capture_output=True, text=True, check=True, timeout=30).stdout

    def catch(self, text, timeout=5.0):
        """Polls without pause, for screens shown only briefly; returns the screen."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            screen = self.term.screen()
            if text in screen:
                return screen
        self.fail("%r not seen within %.1fs; screen:\n%s" % (text, timeout, self.term.screen()))


class BusyIndicator(RunnerTerminalTestCase):
    def test_turning_bar_while_a_slow_command_runs(self):
        self.start_driver("exec", "--indicator", "sleep 1.6; echo slow output")
        bars = set()
        deadline = time.monotonic() + 1.2
        while time.monotonic() < deadline:
            match = re.search(re.escape(BUSY_TEXT) + r" (\S)", self.term.screen())
            if match:
                bars.add(match.group(1))
            time.sleep(0.05)
        self.assertLessEqual(bars, set("/-\\|"))
        self.assertGreaterEqual(len(bars), 3, "the bar did not turn: %r" % bars)

        screen = self.term.wait_for("Runs finished")
        self.assertNotIn(BUSY_TEXT, screen)
        printed = self.finish()
        self.assertIn("result 0: 0\noutput: slow output", printed)
        self.assertRegex(self.sandbox.log(LOG), r"slow output\n\S+: execCmd: sleep 1.6; "
                         r"echo slow output \[0\]\n$")

    def test_command_that_ends_at_once_still_shows_a_frame(self):
        self.start_driver("--wait", "exec", "--indicator", "--message", "Checking the host",
                          "exit 124")
        self.term.wait_for("Press a key to start")
        self.term.send("Enter")
        screen = self.catch("Checking the host /")
        self.assertNotIn("Runs finished", screen)
        screen = self.term.wait_for("Runs finished")
        self.assertNotIn("Checking the host", screen)
        self.assertIn("result 0: 124\noutput: (none)", self.finish())

    def test_unattended_nothing_is_drawn_or_printed(self):
        self.start_driver("exec", "--indicator", "sleep 0.5; echo quiet", tui=False)
        lines = [line for line in self.printed().splitlines()
                 if line.strip() and not line.startswith("Pane is dead")]
        self.assertEqual(["result 0: 0", "output: quiet"], lines)


class ProgressBar(RunnerTerminalTestCase):
    def progress_lines(self, *percentages, pause=0.5, first_pause=0):
        text = "sleep %s\n" % first_pause
        for p in percentages:
            text += "printf '[%3d%%%%] step %d\\n'\nsleep %s\n" % (p, p, pause)
        return text

    def bar_values(self, until, timeout=15.0):
        """What the bar shows, in the order it appears, until the driver's end
        screen shows `until`: its percentages, and None for a time without
        a bar after the first one.  The time between the window's closing
        and the end screen is not part of it: on a slow machine a capture
        can fall into that moment."""
        seen = []
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            screen = self.term.screen()
            if until in screen:
                if seen and seen[-1] is None:
                    seen.pop()
                return seen, screen
            match = re.search(r"│\s+(\d+)%\s+│", screen)
            value = int(match.group(1)) if match else None
            if (seen or value is not None) and (not seen or seen[-1] != value):
                seen.append(value)
            time.sleep(0.05)
        self.fail("%r not seen; screen:\n%s" % (until, self.term.screen()))

    def test_bar_moves_and_the_window_closes_after_the_run(self):
        run = self.script("run.sh", self.progress_lines(10, 50, 100))
        self.start_driver("progress", run)
        self.term.wait_for("installing")
        values, screen = self.bar_values("Runs finished")
        # The window opens at 0 before the first line arrives; on a busy
        # machine that moment can be on the screen long enough to be seen.
        if values[:1] == [0]:
            values = values[1:]
        self.assertEqual([10, 50, 100], values)
        self.assertNotIn("installing", screen)
        self.assertNotIn("%", screen)
        self.assertIn("result 0: 0\nprogress: 100\nmessage: step 100", self.finish())

    def test_upgrade_keeps_one_window_across_both_runs(self):
        first = self.script("first.sh", self.progress_lines(0, 100))
        # The second run is silent at first: the window stays with the bar at
        # 50 between the runs.
        second = self.script("second.sh", self.progress_lines(37, 100, first_pause=1.0))
        self.start_driver("progress", "--action", "2", first, second)
        self.term.wait_for("upgrading")
        values, screen = self.bar_values("Runs finished")
        self.assertEqual([0, 50, 68, 100], values)
        self.assertNotIn("upgrading", screen)
        self.assertIn("result 0: 0\nresult 1: 0\nprogress: 100", self.finish())


if __name__ == "__main__":
    unittest.main()
