"""The installer and its toolkit in the administrators' languages, with the
catalogues the build puts on the medium: every translated text shows in the
language of the locale, whole and inside its window at 80x25; what stays
English (product names, version, action words, list names, log formats, the
disk-space fallback) stays English; a locale without a catalogue shows the
English texts.  The expected texts come from the compiled catalogues
themselves, read with Python's gettext."""

import gettext
import os
import shutil
import unittest

import test_toolkit_screens as toolkit
from harness import (BUILD_DIR, DEFAULT_LOG, INSTALLED_MANIFEST, Medium, SandboxTestCase,
                     TerminalTestCase, flatten)

CATALOGUES = os.path.join(BUILD_DIR, "medium", "resources")
PRODUCT = "Corvane Management Console"
LONG_PRODUCT = "Corvane Management Console for Linux"
VERSION = "5.0.13253.694417"

# language code, locale of a run in it
LANGUAGES = [("de", "de_DE.UTF-8"), ("fr", "fr_FR.UTF-8")]
# Locales for which the medium has no catalogue.
WITHOUT_CATALOGUE = ["es_ES.UTF-8", "C.UTF-8"]

WELCOME = ("Welcome to %s Installer!\n\nInformation on installing %s is available in the "
           "installation guide supplied with this package. You can consult this document for "
           "assistance before continuing.\n\nClick \"Next\" to start the installation "
           "process.\nClick \"Cancel\" at any moment to stop installing.")
INSTALLED_TEXT = ("Congratulations!\n\nYou have successfully completed installing %s.\nTo run "
                  "Corvane Management Console, enter 'cmc-standalone' in the command line or "
                  "use the appropriate menu item.\n")


def catalogue(lang):
    """The translation function of the medium's catalogue of `lang`; fails
    when the medium has none."""
    return gettext.translation("install", CATALOGUES, languages=[lang]).gettext


def window(screen, title):
    """The text inside the window titled `title`, as words (see flatten).
    Fails when the title is not shown whole or when anything overwrote the
    window's side frames."""
    rows = screen.splitlines()
    heads = [i for i, row in enumerate(rows) if "┤ %s ├" % title in row]
    assert heads, "no window titled %r:\n%s" % (title, screen)
    top = heads[0]
    left, right = rows[top].index("┌"), rows[top].rindex("┐")
    inside = []
    for row in rows[top + 1:]:
        if row[left:left + 1] == "└":
            return flatten("\n".join(inside))
        assert row[left:left + 1] == "│" and row[right:right + 1] == "│", \
            "the frame of %r is broken:\n%s" % (title, screen)
        inside.append(row[left + 1:right])
    raise AssertionError("the window %r has no bottom:\n%s" % (title, screen))


class WithCatalogues:
    """A sandbox test on a medium of fakes that carries the built catalogues;
    a subclass names the language of its runs (self._ translates into it)."""

    lang = None
    locale = None

    def setUp(self):
        super().setUp()
        self._ = catalogue(self.lang) if self.lang else str
        self.medium.fake_all()
        shutil.copytree(CATALOGUES, self.medium.path("resources"), dirs_exist_ok=True)
        # A user other than root reads the medium's catalogues too.
        os.chmod(self.tmp, 0o755)


class Screens(WithCatalogues):
    """The wizard's screens in one language."""

    def start(self, *args):
        self.start_install(*args, env={"LANG": self.locale})
        return self.term.wait_for(self._("%s Installer") % PRODUCT)

    def assert_shows(self, screen, title, *texts):
        """The window titled `title` shows every one of `texts` whole."""
        inside = window(screen, title)
        for text in texts:
            self.assertIn(flatten(text), inside, "%r cut or missing:\n%s" % (text, screen))

    def test_installation_from_welcome_to_finish(self):
        _ = self._
        screen = self.start()
        rows = screen.splitlines()
        header = _("%s %d.%d Installer - Copyright (c) Corvane Systems") % (PRODUCT, 5, 0)
        self.assertEqual(header, rows[0].strip())
        self.assertEqual(_("  <Tab> to switch between elements  |  <Space> to select").rstrip(),
                         rows[-1].rstrip())
        self.assertNotEqual(WELCOME, _(WELCOME), "the catalogue does not translate")
        welcome = _(WELCOME) % (PRODUCT, PRODUCT)
        self.assert_shows(screen, _("%s Installer") % PRODUCT, welcome, _("Next >"), _("Cancel"))
        row = [r for r in rows if _("Next >") in r][0]
        self.assertLess(row.index(_("Next >")), row.index(_("Cancel")), row)

        # Cancel asks first; " No " (the focus) goes back to the welcome screen.
        self.term.send("Tab", "Enter")
        question = _("      Are you sure you want to cancel?")
        screen = self.term.wait_for(question.strip())
        self.assert_shows(screen, _("Warning"), question, _(" Yes "), _(" No "))
        self.term.send("Enter")
        self.term.wait_gone(question.strip())
        self.term.send("BTab", "Enter")

        screen = self.term.wait_for(_(" Decline "))
        self.assert_shows(screen, _("License Agreement"), "Sample license.", _(" Accept "),
                          _(" Decline "))
        self.term.send("BTab", "Enter")

        title = _("%s Installation Completed") % PRODUCT
        screen = self.term.wait_for(title, timeout=20)
        self.assert_shows(screen, title, _(INSTALLED_TEXT) % LONG_PRODUCT, _(" Exit "))
        self.term.send("Enter")
        self.assertEqual(0, self.term.wait_exit())
        # The log's own lines stay English.
        log = self.sandbox.log()
        self.assertIn("%s %s Installer started.\n" % (PRODUCT, VERSION), log)
        self.assertIn("exec_with_progress: ./installer-cli", log)

    def test_action_list_keeps_english_names_and_errors_show_translated(self):
        _ = self._
        self.sandbox.put(INSTALLED_MANIFEST, "name=sample\n")
        self.medium.behave(Medium.BACKEND, code=1)
        self.start()
        self.term.send("Enter")
        title = _("Upgrade components")
        screen = self.term.wait_for(title)
        self.assert_shows(screen, title, _("Please select action to perform: "), "Upgrade",
                          "Remove", _("Next >"), _("Cancel"))
        self.term.send("Down", "Enter")  # Remove: no license, the backend fails

        message = _("Error during configuration %s. Look at %s for more information.") % (
            PRODUCT, DEFAULT_LOG)
        screen = self.term.wait_for(_(" Exit ").strip(), timeout=20)
        self.assert_shows(screen, _("Error"), message, _(" Exit "))
        self.term.send("Enter")
        self.assertEqual(1, self.term.wait_exit())
        # The message as the user saw it, behind the log's English prefix.
        self.assertIn("Error: %s\n" % message, self.sandbox.log())


class GermanScreens(Screens, TerminalTestCase):
    lang, locale = LANGUAGES[0]


class FrenchScreens(Screens, TerminalTestCase):
    lang, locale = LANGUAGES[1]


class ToolkitWindows(toolkit.ScreenTestCase):
    """Every window of the toolkit shows its own labels in the language,
    whole and inside its frame, and a button row's first button moves by
    the difference of the labels' byte lengths."""

    def open_in(self, locale, *args, wait):
        return self.open(*args, wait=wait, options=["--locale-dir", CATALOGUES],
                         env={"LANG": locale})

    def test_windows_show_their_labels_whole(self):
        report = os.path.join(self.tmp, "report")
        with open(report, "w") as f:
            f.write("libfoo conflicts with libbar\n")
        windows = [
            # screen arguments, window title, texts (the last one shown last)
            (["cancel"], "Warning",
             ["      Are you sure you want to cancel?", " Yes ", " No "]),
            (["error", "1", "Boom"], "Error", ["Boom", " Exit "]),
            (["retry", "Title", "Text", "1"], "Title", ["Retry", "Cancel"]),
            (["nextskipcancel", "Title", "Text", "1"], "Title", ["Next", "Skip", "Cancel"]),
            (["finished", "Title", "Text", "1", "0"], "Title", [" Exit ", "Reboot"]),
            (["insttype", "Title"], "Title",
             ["Please select the installation type: ",
              "Express installation (use default settings)", "Advanced installation"]),
            (["choicecd"], "Install additional templates",
             ["Finish installation of additional templates  ",
              "Install additional templates from optional CD", " Next "]),
            (["proxy", "Title"], "Title",
             ["Your proxy server requires authentication.", "User Name:", "Password:", "OK",
              "Cancel"]),
            (["wrongproxy"], "Warning",
             ["You entered an invalid name or password.\nDo you want to proceed without "
              "downloading a more recent version?\n\nTo download a more recent version, click "
              "No and check the name and password you entered.", " Yes ", " No "]),
            (["pkgprogress", "Title", "4|0|0|10|pkg|1 MB|summary", "pause"], "Title",
             ["Name:", "Size:", "Summary:", "Package progress", "Overall progress"]),
            (["depdialog", report, "1"], "Dependency conflict",
             ["Installing Kestrix Containers on your system will cause dependency conflicts "
              "listed below. This happens when installing Kestrix Containers on unsupported "
              "Linux distribution.", "Skip  ", "Try again", "Abort"]),
            (["missed", "pkg-a", "pkg-b"], "Error",
             ["The packages listed below are required for Kestrix Containers installation but "
              "are omitted from your installation media. Please ensure that you have received "
              "your installation packages from Corvane and restart installation.", "Exit"]),
        ]
        for lang, locale in LANGUAGES:
            _ = catalogue(lang)
            for args, title, texts in windows:
                with self.subTest(lang=lang, screen=args[0]):
                    shown = [_(t) for t in texts]
                    session = self.open_in(locale, *args, wait=shown[-1].strip())
                    inside = window(session.first, _(title))
                    for text in shown:
                        self.assertIn(flatten(text), inside, session.first)

    def test_values_line_up_after_translated_captions(self):
        # The value column starts after the longest caption's display width,
        # also when its byte length is larger.
        for lang, locale in LANGUAGES:
            _ = catalogue(lang)
            with self.subTest(lang=lang, window="package progress"):
                session = self.open_in(locale, "pkgprogress", "Title",
                                       "4|0|0|10|NAMEVALUE|SIZEVALUE|SUMMARYVALUE", "pause",
                                       wait="SUMMARYVALUE")
                columns = {value: line.index(value) for line in session.first.splitlines()
                           for value in ("NAMEVALUE", "SIZEVALUE", "SUMMARYVALUE") if value in line}
                self.assertEqual(1, len(set(columns.values())), session.first)
                # The block is as wide as the bars: its captions start at
                # the window's left margin, as the bars' captions do.
                for caption in ("Name:", "Size:", "Summary:", "Package progress"):
                    self.assertIn("│ " + _(caption), session.first)
            with self.subTest(lang=lang, window="proxy login"):
                session = self.open_in(locale, "proxy", "Title", wait=_("Password:"))
                entries = [line.index("_") for line in session.first.splitlines()
                           if _("User Name:") in line or _("Password:") in line]
                self.assertEqual(2, len(entries), session.first)
                self.assertEqual(entries[0], entries[1], session.first)

    def first_button_offset(self, session, label):
        for line in session.first.splitlines():
            if "│ " + label in line:
                return line.index("│ " + label) - line.index("│")
        self.fail("%r not on the screen:\n%s" % (label, session.first))

    def test_button_rows_follow_the_translated_byte_lengths(self):
        rows = [
            (["installButtons", "60"], ["Next >", "Cancel"]),
            (["installButtons2", "60"], ["Install", " Skip "]),
            (["licenseButtons", "60"], [" Accept ", " Decline "]),
            (["cepButtons", "60"], [" Agree ", " Disagree "]),
        ]
        for args, labels in rows:
            english_offset = self.first_button_offset(
                self.open("row", *args, wait=labels[-1]), labels[0])
            english_bytes = sum(len(label.encode()) for label in labels)
            for lang, locale in LANGUAGES:
                _ = catalogue(lang)
                shown = [_(label) for label in labels]
                with self.subTest(row=args[0], lang=lang):
                    session = self.open_in(locale, "row", *args, wait=shown[-1])
                    longer = sum(len(label.encode()) for label in shown) - english_bytes
                    self.assertEqual(english_offset - longer,
                                     self.first_button_offset(session, shown[0]), session.first)
                    line = [r for r in session.first.splitlines() if shown[0] in r][0]
                    self.assertLess(line.index(shown[0]), line.index(shown[1]), line)


class Unattended(WithCatalogues):
    """Unattended runs in one language."""

    def run_install(self, *args, user=None):
        return self.sandbox.run([self.medium.program] + list(args), user=user,
                                env={"LANG": self.locale})

    def test_installation_prints_translated_formats_around_english_words(self):
        _ = self._
        result = self.run_install("-i")
        self.assertEqual(0, result.returncode, result)
        finish = _(INSTALLED_TEXT) % LONG_PRODUCT
        # The action word inside the translated title stays English.
        self.assertEqual(_("Please wait while %s is in progress") % "installing" + "\n" + finish
                         + "\n", result.stdout)
        log = self.sandbox.log()
        self.assertIn("%s %s Installer started.\n" % (PRODUCT, VERSION), log)
        self.assertIn("Unattended install mode.\n", log)
        self.assertIn("execCmd: ./installer/check_disk_space.sh 2>&1 [0]\n", log)

    def test_disk_space_fallback_text_stays_english(self):
        self.medium.behave(Medium.DISK, code=2)
        result = self.run_install("-i")
        self.assertEqual(10, result.returncode, result)
        self.assertEqual("There is not enough space on the disk.\n", result.stdout)
        self.assertIn("Exiting with code 10\n", self.sandbox.log())

    def test_errors_reach_standard_error_translated(self):
        _ = self._
        result = self.run_install("-r")
        message = _("%s is not installed") % PRODUCT
        self.assertEqual(1, result.returncode, result)
        self.assertIn(message, result.stderr)
        self.assertIn("Error: %s\n" % message, self.sandbox.log())

    def test_command_line_messages(self):
        _ = self._
        prog = self.medium.program
        usage = "".join(_(line) for line in [
            "Usage: install [OPTION]\n",
            "       -i,--install                automatic (unattended) installation or upgrade \n",
            "       -r,--remove                 automatic (unattended) removal \n",
            "       -f,--force                  forced removing mode: skip errors and try to do "
            "as much as possible \n",
            "       -h,--help                   display this help text\n",
            "       -v,--version                report version\n"])
        usage = _("%s installer %s\n") % (PRODUCT, VERSION) + usage
        cases = [
            # arguments, user, exit code, standard error
            (["-v"], None, 0, _("%s installation %s\n") % (PRODUCT, VERSION)),
            (["-h"], None, 0, usage),
            (["stray"], None, 2, _("%s: bad argument %s\n") % (prog, "stray") + usage),
            (["-i", "-r"], None, 2,
             _("%s: unattended installing and unattended removal cannot be performed "
               "simultaneosly.\n") % prog),
            (["-i"], "65534", 2, _("%s can be run only as root\n") % prog),
            # Interactive without a terminal: the reason is a whole sentence.
            ([], None, 1,
             _("The installer's screens cannot start: %s.\nRun it in a terminal, or unattended: "
               "-i installs or upgrades, -r removes.") % _(
                 "standard input and output are not a terminal") + "\n"),
        ]
        for args, user, code, stderr in cases:
            with self.subTest(args=args, user=user):
                result = self.run_install(*args, user=user)
                self.assertEqual(code, result.returncode, result)
                self.assertEqual(stderr, result.stderr)
        # The options' columns line up in the language too.
        for line in usage.splitlines()[2:]:
            self.assertEqual(" " * 7 + "-", line[:8], line)
            self.assertEqual(" ", line[34], line)
            self.assertNotEqual(" ", line[35], line)


class GermanUnattended(Unattended, SandboxTestCase):
    lang, locale = LANGUAGES[0]


class FrenchUnattended(Unattended, SandboxTestCase):
    lang, locale = LANGUAGES[1]


class WithoutCatalogue(WithCatalogues, TerminalTestCase):
    """A locale for which the medium has no catalogue shows the English."""

    def test_english_texts(self):
        for locale in WITHOUT_CATALOGUE:
            with self.subTest(locale=locale):
                result = self.sandbox.run([self.medium.program, "-v"], env={"LANG": locale})
                self.assertEqual("%s installation %s\n" % (PRODUCT, VERSION), result.stderr)
                self.term.close()
                self.start_install(env={"LANG": locale})
                screen = self.term.wait_for("Welcome to %s Installer!" % PRODUCT)
                self.assertEqual("%s 5.0 Installer - Copyright (c) Corvane Systems" % PRODUCT,
                                 screen.splitlines()[0].strip())
                self.assertIn("Next >", screen)
                self.term.send("Tab", "Enter")
                self.term.wait_for("Are you sure you want to cancel?")
                self.term.send("BTab", "Enter")
                self.assertEqual(10, self.term.wait_exit())


if __name__ == "__main__":
    unittest.main()
