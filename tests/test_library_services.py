"""The library's mount-table readers, file-system type tests, configuration
editor, shell file operations and host probes, called by a C client built
against the installed package (tests/clients/services_client.c).

Every client runs in the sandbox (a private mount namespace with /usr and
/etc overlaid): its mounts, fake headers, fake tools and /etc/lsb-release
never reach the host.  Files the services work on lie in the test's
temporary directory.
"""

import os
import re
import shlex
import shutil
import stat
import struct
import tarfile
import unittest

import harness

RELEASE = os.uname().release
IS_X86_64 = os.uname().machine == "x86_64"


def kernel_mounts(fstype):
    """Whether the running kernel can mount file systems of `fstype`."""
    with open("/proc/filesystems") as f:
        return fstype in f.read().split()


def entries(text):
    """The messages of the log entries in `text`, without their stamps."""
    parts = re.split(harness.STAMP, text)
    return parts[1:]


class ServicesTestCase(harness.TempDirTestCase):
    client = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.client = harness.build_client("services_client.c")

    def setUp(self):
        super().setUp()
        self.sandbox = harness.Sandbox(os.path.join(self.tmp, "sandbox"))
        self.log = os.path.join(self.tmp, "services.log")
        self.t = os.path.join(self.tmp, "t")  # the files the services work on
        os.makedirs(self.t)

    def run_calls(self, calls, setup="", wrap=(), cwd=None):
        """Runs, in one sandbox, the shell commands `setup` and then the
        client once per call (service, arg, ...), each optionally through
        the command `wrap`; returns the outputs, one per call."""
        lines = ["set -e", setup]
        for service, *args in calls:
            argv = list(wrap) + [self.client, "--log", self.log, service] + list(args)
            lines.append(" ".join(shlex.quote(a) for a in argv) + "; echo ---")
        result = self.sandbox.run(["sh", "-c", "\n".join(lines)], cwd=cwd or self.t)
        self.assertEqual(0, result.returncode, result)
        return [out.strip("\n") for out in result.stdout.split("---\n")[:-1]]

    def call(self, service, *args, **kwargs):
        return self.run_calls([(service,) + args], **kwargs)[0]

    def entries(self):
        """The messages logged so far."""
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return entries(f.read())
        except FileNotFoundError:
            return []

    def path(self, name):
        return os.path.join(self.t, name)

    def write(self, name, content="", mode=None):
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(content)
        if mode is not None:
            os.chmod(path, mode)
        return path

    def read(self, name):
        with open(self.path(name)) as f:
            return f.read()

    def assertNothingRan(self):
        self.assertEqual([], [n for n in os.listdir(self.t) if n.startswith("ran")],
                         "a path or value was run as a command")


class MountTable(ServicesTestCase):
    def test_device_and_type_of_the_first_matching_line(self):
        t = self.t
        long_device = "d" * 4095  # the longest source the kernel takes
        setup = f"""
            cd {shlex.quote(t)}
            mkdir -p media/cvnmnt cvnmnt 'my cd' long
            mount -t tmpfs cvn-media media/cvnmnt
            mount -t tmpfs cvn-exact cvnmnt
            mount -t tmpfs 'cvn dev' 'my cd'
            mount -t tmpfs {long_device} long
        """
        cases = [
            (("get_cd_dev", t + "/cvnmnt"), "result=cvn-exact"),
            (("get_fs_type", t + "/cvnmnt"), "result=tmpfs"),
            # A path that is the tail of a longer mount point matches too:
            # the first such line is media/cvnmnt.
            (("get_cd_dev", "/cvnmnt"), "result=cvn-media"),
            (("get_cd_dev", t + "/media"), "(null)"),
            # The kernel writes the blank as \040; the path is sought so.
            (("get_cd_dev", t + "/my cd"), "result=cvn dev"),
            (("get_fs_type", t + "/my cd"), "result=tmpfs"),
            # A line longer than 4095 bytes is read whole.
            (("get_cd_dev", t + "/long"), "result=" + long_device),
            (("get_fs_type", t + "/long"), "result=tmpfs"),
            (("get_cd_dev", t + "/nothing"), "(null)"),
            (("get_fs_type", t + "/nothing"), "(null)"),
        ]
        got = self.run_calls([c for c, _ in cases], setup=setup)
        for (call, want), out in zip(cases, got):
            self.assertEqual(want, out, call[:1] + tuple(a[:80] for a in call[1:]))
        self.assertEqual([], self.entries())  # no match is no log entry

    @unittest.skipUnless(shutil.which("mke2fs"), "mke2fs is not installed")
    def test_loop_device_of_an_ext2_image(self):
        img, mnt = self.path("ext2.img"), self.path("ext2")
        setup = (f"mke2fs -q -F -t ext2 {img} 1024 >/dev/null\nmkdir {mnt}\n"
                 f"mount -o loop {img} {mnt}")
        dev, fstype = self.run_calls([("get_cd_dev", mnt), ("get_fs_type", mnt)], setup=setup)
        self.assertRegex(dev, r"^result=/dev/loop\d+$")
        self.assertEqual("result=ext2", fstype)


@unittest.skipUnless(shutil.which("mke2fs"), "mke2fs is not installed")
class FileSystemTypes(ServicesTestCase):
    def types(self, setup, names):
        """is_isofs and is_nonlocal of each name, after `setup` in the test's directory."""
        calls = []
        for name in names:
            calls += [("is_isofs", self.path(name)), ("is_nonlocal", self.path(name))]
        got = self.run_calls(calls, setup="cd %s\n%s" % (shlex.quote(self.t), setup))
        return {name: (got[2 * i], got[2 * i + 1]) for i, name in enumerate(names)}

    def test_ext2_ext3_tmpfs_and_missing_path(self):
        setup = """
            mkdir tmpfs ext2 ext3
            mount -t tmpfs none tmpfs
            mke2fs -q -F -t ext2 ext2.img 1024 >/dev/null
            mount -o loop ext2.img ext2
            mke2fs -q -F -t ext3 ext3.img 4096 >/dev/null
            mount -o loop ext3.img ext3
        """
        self.assertEqual({"tmpfs": ("result=0", "result=1"), "ext2": ("result=0", "result=0"),
                          "ext3": ("result=0", "result=0"), "missing": ("result=0", "result=0")},
                         self.types(setup, ["tmpfs", "ext2", "ext3", "missing"]))
        missing = "Can't statfs: No such file or directory %s.\n" % self.path("missing")
        self.assertEqual([missing, missing], self.entries())

    @unittest.skipUnless(shutil.which("genisoimage"), "genisoimage is not installed")
    @unittest.skipUnless(kernel_mounts("iso9660"), "the kernel cannot mount ISO 9660")
    def test_iso9660(self):
        setup = """
            mkdir iso isosrc
            echo x > isosrc/f
            genisoimage -quiet -o cd.iso isosrc
            mount -o loop,ro cd.iso iso
        """
        self.assertEqual({"iso/f": ("result=1", "result=1")}, self.types(setup, ["iso/f"]))
        self.assertEqual([], self.entries())


class Unmount(ServicesTestCase):
    def test_unmounts_the_mount_point_of_the_path(self):
        # The mount point's name holds a blank, a quote and a command.
        mnt = self.path("cd 'x';$(touch ran)")
        setup = "mkdir %s\nmount -t tmpfs cvn-cd %s\nmkdir %s/dir" % ((shlex.quote(mnt),) * 3)
        got = self.run_calls([("get_cd_dev", mnt), ("do_umount", "umount", mnt + "/dir"),
                              ("get_cd_dev", mnt)], setup=setup)
        self.assertEqual(["result=cvn-cd", "done", "(null)"], got)
        self.assertNothingRan()

    def test_command_keeps_its_options_and_gets_dev_cdrom_without_mount_point(self):
        record = self.write("record.sh", '#!/bin/sh\nprintf "%s\\n" "$@" >> "$0.args"\n', 0o755)
        mnt = self.path("-medium")
        setup = f"mkdir -- {mnt}\nmount -t tmpfs none {mnt}"
        got = self.run_calls([("do_umount", record + " -l -f", mnt + "/"),
                              ("do_umount", record, "/")], setup=setup)
        self.assertEqual(["done", "done"], got)
        self.assertEqual(["-l", "-f", mnt, "/mnt/cdrom"], self.read("record.sh.args").split("\n")[:-1])


class SetParam(ServicesTestCase):
    def test_sets_the_line_for_ordinary_and_hostile_names_and_values(self):
        ran = self.path("ran")
        # (initial content or None for a missing file, name, value, content after)
        cases = [
            (None, "PORT", "8080", "PORT=8080\n"),
            ("A=1\n", "PORT", "8080", "A=1\nPORT=8080\n"),
            ("A=1\nPORT 80 # old\nB=2\n", "PORT", "8080", "A=1\nPORT=8080\nB=2\n"),
            ("PORT=80\nPORT =81\n", "PORT", "8080", "PORT=8080\nPORT=8080\n"),
            # A longer name that begins with the name counts as present and stays.
            ("PORTS=1\n", "PORT", "8080", "PORTS=1\n"),
            # The name is literal text, not a pattern.
            ("AxB=1\n", "A.B", "2", "AxB=1\nA.B=2\n"),
            ("A.B=1\n", "A.B", "2", "A.B=2\n"),
            # Values with the characters of the tools' syntax.
            ("DIR=/opt\n", "DIR", "/usr/lib/cvn & more", "DIR=/usr/lib/cvn & more\n"),
            ("Q=1\n", "Q", "it's a 'test'", "Q=it's a 'test'\n"),
            (None, "Q", "it's", "Q=it's\n"),
            ("W=1\n", "W", "C:\\dir\\new", "W=C:\\dir\\new\n"),
            (None, "W", "a\\nb\\c\\\\", "W=a\\nb\\c\\\\\n"),
            (None, "N", "-n", "N=-n\n"),
            ("X=1\n", "X", "$(touch %s)" % ran, "X=$(touch %s)\n" % ran),
            (None, "X", "`touch %s`; touch %s" % (ran, ran), "X=`touch %s`; touch %s\n" % (ran, ran)),
        ]
        calls = []
        for i, (before, name, value, _) in enumerate(cases):
            conf = self.path("conf%d" % i)
            if before is not None:
                self.write("conf%d" % i, before)
            calls.append(("set_param", conf, name, value))
        got = self.run_calls(calls)
        for i, (before, name, value, after) in enumerate(cases):
            self.assertEqual("result=0", got[i], (before, name, value))
            self.assertEqual(after, self.read("conf%d" % i), (before, name, value))
        self.assertNothingRan()
        self.assertEqual([], self.entries())

    def test_hostile_file_name_is_one_file_and_keeps_its_attributes(self):
        name = "my conf;$(touch ran)'"
        conf = self.write(name, "A=1\nB=2\n", 0o600)
        other = self.path("other")
        got = self.run_calls([("set_param", conf, "B", "3"), ("set_param", other, "C", "4")])
        self.assertEqual(["result=0", "result=0"], got)
        self.assertEqual("A=1\nB=3\n", self.read(name))
        self.assertEqual(0o600, stat.S_IMODE(os.stat(conf).st_mode))
        self.assertEqual("C=4\n", self.read("other"))
        self.assertEqual(sorted([name, "other"]), sorted(os.listdir(self.t)))

    def test_line_break_in_name_or_value_is_refused(self):
        conf = self.write("conf", "A=1\n")
        got = self.run_calls([("set_param", conf, "A", "2\nEVIL=1"),
                              ("set_param", conf, "A\nEVIL", "1")])
        self.assertEqual(["result=-1", "result=-1"], got)
        self.assertEqual("A=1\n", self.read("conf"))
        refused = "set_param: %s not changed: the name or value holds a line break\n" % conf
        self.assertEqual([refused, refused], self.entries())


class ShellFileOperations(ServicesTestCase):
    def test_ordinary_paths_run_the_fixed_commands(self):
        t = self.t
        self.write("src/a.txt", "a")
        self.write("src/c.txt", "c")
        os.mkdir(self.path("src/subdir"))
        self.write("tree/x/y", "y")
        self.write("tree2/x/y", "y")
        os.mkdir(self.path("into"))
        a, c = self.path("src/a.txt"), self.path("src/c.txt")
        got = self.run_calls([
            ("copy_file", a, t + "/b.txt"),
            ("copy_file", t + "/src/none", t + "/b2.txt"),
            ("makedir", t + "/new/deep"),
            ("removedir", t + "/tree"),
            ("remove_directory", t + "/tree2"),
            # The missing entry and the directory are passed over.
            ("copy_files_array", t + "/into", a, t + "/src/missing", t + "/src/subdir", c),
            # The first failed copy ends the list.
            ("copy_files_array", t + "/nowhere/", a, c),
        ])
        self.assertEqual(["result=0", "result=1", "result=0", "result=0", "result=0", "result=0",
                          "result=1"], got)
        self.assertEqual("a", self.read("b.txt"))
        self.assertTrue(os.path.isdir(self.path("new/deep")))
        self.assertFalse(os.path.exists(self.path("tree")))
        self.assertFalse(os.path.exists(self.path("tree2")))
        self.assertEqual(["a.txt", "c.txt"], sorted(os.listdir(self.path("into"))))
        commands = [e for e in self.entries() if e.startswith("execCmd: ")]
        self.assertEqual([
            "execCmd: /bin/cp -f %s %s/b.txt [0]\n" % (a, t),
            "execCmd: /bin/cp -f %s/src/none %s/b2.txt [1]\n" % (t, t),
            "execCmd: mkdir -p %s/new/deep [0]\n" % t,
            "execCmd: /bin/rm -rf %s/tree [0]\n" % t,
            "execCmd: /bin/rm -rf  %s/tree2 [0]\n" % t,
            "execCmd: /bin/cp %s  %s/into [0]\n" % (a, t),
            "execCmd: /bin/cp %s  %s/into [0]\n" % (c, t),
            "execCmd: /bin/cp %s  %s/nowhere/ [1]\n" % (a, t),
        ], commands)

    def test_hostile_paths_name_one_file_and_run_nothing(self):
        t = self.t
        weird = "we ird;$(touch ran)'`touch ran2`"
        self.write(weird, "w")
        for name in ("a", "b", "*"):
            self.write("victims/" + name, name)
        got = self.run_calls([
            ("copy_file", t + "/" + weird, t + "/copy *"),
            ("makedir", t + "/dir $(touch ran3)"),
            ("makedir", "--help"),  # relative to the working directory
            ("removedir", t + "/victims/*"),
            ("copy_files_array", t + "/dir $(touch ran3)", t + "/" + weird),
            ("remove_directory", "-rf; touch ran4"),
        ])
        self.assertEqual(["result=0"] * 6, got)
        self.assertEqual("w", self.read("copy *"))
        self.assertEqual("w", self.read("dir $(touch ran3)/" + weird))
        self.assertTrue(os.path.isdir(self.path("--help")))
        self.assertEqual(["a", "b"], sorted(os.listdir(self.path("victims"))))
        self.assertNothingRan()
        got = self.run_calls([("removedir", "--help"), ("remove_directory", t + "/copy *")])
        self.assertEqual(["result=0", "result=0"], got)
        self.assertFalse(os.path.exists(self.path("--help")))
        self.assertFalse(os.path.exists(self.path("copy *")))
        self.assertTrue(os.path.exists(self.path(weird)))


class Untar(ServicesTestCase):
    def make_archive(self, name):
        member = self.write("content/pkg/file.txt", "packed")
        archive = self.path(name)
        with tarfile.open(archive, "w:gz") as tar:
            tar.add(member, arcname="pkg/file.txt")
        return archive

    def test_unpacks_inside_the_directory(self):
        archive = self.make_archive("pkgs.tgz")
        os.mkdir(self.path("unpack"))
        self.assertEqual("result=0", self.call("untar", archive, self.path("unpack")))
        self.assertEqual("packed", self.read("unpack/pkg/file.txt"))
        self.assertIn("execCmd: cd %s; tar -zxf  %s 2>/dev/null [0]\n"
                      % (self.path("unpack"), archive), self.entries())

    def test_hostile_names_unpack_there_and_run_nothing(self):
        archive = self.make_archive("pkgs $(touch ran).tgz")
        to = self.path("dir 'x'; touch ran2")
        os.mkdir(to)
        self.assertEqual("result=0", self.call("untar", archive, to))
        self.assertEqual("packed", self.read("dir 'x'; touch ran2/pkg/file.txt"))
        self.assertNothingRan()

    def test_missing_directory_unpacks_nothing_anywhere(self):
        archive = self.make_archive("pkgs.tgz")
        work = self.path("work")
        os.mkdir(work)
        missing = self.path("missing")
        self.assertEqual("result=1", self.call("untar", archive, missing, cwd=work))
        self.assertEqual([], os.listdir(work))
        self.assertFalse(os.path.exists(missing))
        self.assertEqual(["untar: %s is not a directory, %s not unpacked\n" % (missing, archive)],
                         self.entries())


class BuildToolProbes(ServicesTestCase):
    def test_make_and_gcc_are_looked_up_on_the_path(self):
        for tool in ("make", "gcc"):
            self.write("tools/" + tool, "#!/bin/sh\n", 0o755)
        os.mkdir(self.path("empty"))
        with_tools = self.run_calls([("check_make",), ("check_gcc",)],
                                    wrap=["env", "PATH=" + self.path("tools")])
        without = self.run_calls([("check_make",), ("check_gcc",)],
                                 wrap=["env", "PATH=" + self.path("empty")])
        self.assertEqual(["result=1", "result=1"], with_tools)
        self.assertEqual(["result=0", "result=0"], without)
        commands = [e.split("\n")[0] for e in self.entries() if e.startswith("execCmd: ")]
        self.assertEqual(["execCmd: type make 2>&1 [0]", "execCmd: type gcc 2>&1 [0]",
                          "execCmd: type make 2>&1 [127]", "execCmd: type gcc 2>&1 [127]"],
                         commands)


class KernelSources(ServicesTestCase):
    BUILD = "/lib/modules/%s/build/include/linux/version.h" % RELEASE
    SOURCE = "/usr/src/linux-%s/include/linux/version.h" % RELEASE

    def probe(self, headers):
        # Empty trees over the host's, then the fake headers (on this host
        # /lib is /usr/lib, so both lie under the overlaid /usr).
        setup = ["mkdir -p /usr/lib/modules /usr/src",
                 "mount -t tmpfs none /usr/lib/modules", "mount -t tmpfs none /usr/src"]
        for header in headers:
            setup.append("mkdir -p %s && echo '#define X 1' > %s"
                         % (os.path.dirname(header), header))
        return self.call("check_kernel_sources", setup="\n".join(setup))

    def test_headers_are_tried_in_order(self):
        b, s = self.BUILD, self.SOURCE
        cases = [
            ([], "result=0", ["check kernel %s\n" % b, "check kernel %s not found\n" % b,
                              "check kernel %s\n" % s, "check kernel %s not found\n" % s]),
            ([s], "result=1", ["check kernel %s\n" % b, "check kernel %s not found\n" % b,
                               "check kernel %s\n" % s]),
            ([b, s], "result=1", ["check kernel %s\n" % b]),
        ]
        for headers, result, logged in cases:
            with self.subTest(headers=headers):
                if os.path.exists(self.log):
                    os.unlink(self.log)
                self.assertEqual(result, self.probe(headers))
                self.assertEqual(logged, self.entries())


@unittest.skipUnless(IS_X86_64, "the host is not x86_64")
class Architecture(ServicesTestCase):
    i686 = ["setarch", "i686"]

    def test_machine_name_and_lsb_release(self):
        absent = self.run_calls([("arch_x86_64",), ("check_debian_x64",)],
                                setup="rm -f /etc/lsb-release")
        absent_i686 = self.run_calls([("arch_x86_64",)], wrap=self.i686)
        present = "echo DISTRIB_ID=Debian > /etc/lsb-release"
        self.assertEqual(["result=1", "result=1"], absent)
        self.assertEqual(["result=0"], absent_i686)
        self.assertEqual(["result=0"], self.run_calls([("check_debian_x64",)], setup=present))
        self.assertEqual(["result=1"],
                         self.run_calls([("check_debian_x64",)], setup=present, wrap=self.i686))
        self.assertEqual(["result=1"], self.run_calls(
            [("check_debian_x64",)], setup="rm -f /etc/lsb-release; mkdir /etc/lsb-release"))


@unittest.skipUnless(shutil.which("file"), "file is not installed")
class Ia32Support(ServicesTestCase):
    COMMAND = ("PATH=/sbin:/usr/sbin${PATH:+:$PATH} ;  file -L "
               "`ldconfig -p | grep \"/libc\\.so\" | sed -e 's/^.* => //'`"
               " 2>/dev/null | grep -q 'ELF 32-bit'")

    def elf(self, name, bits):
        # Just the ELF header: enough for file(1) to tell the class.
        if bits == 32:
            header = b"\x7fELF\x01\x01\x01" + bytes(9) + struct.pack("<HHI", 3, 3, 1) + bytes(32)
        else:
            header = b"\x7fELF\x02\x01\x01" + bytes(9) + struct.pack("<HHI", 3, 62, 1) + bytes(48)
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(header)
        return path

    def fake_ldconfig(self, libs):
        lines = "".join("\tlibc.so.6 (libc6) => %s\n" % lib for lib in libs)
        script = "#!/bin/sh\nprintf '%%d libs found in cache\\n' %d\nprintf '%%s' %s\n" % (
            len(libs), shlex.quote(lines))
        real = self.sandbox.put("/usr/sbin/ldconfig", script)
        os.chmod(real, 0o755)

    def test_32_bit_libc_in_the_linker_cache(self):
        self.assertEqual(137, len(self.COMMAND))
        lib64, lib32 = self.elf("lib64/libc.so.6", 64), self.elf("lib32/libc.so.6", 32)
        for libs, code in (([lib64, lib32], 0), ([lib64], 1)):
            with self.subTest(libs=libs):
                if os.path.exists(self.log):
                    os.unlink(self.log)
                self.fake_ldconfig(libs)
                self.assertEqual("result=%d" % code, self.call("check_ia32_support"))
                self.assertEqual(["execCmd: %s [%d]\n" % (self.COMMAND, code)], self.entries())


if __name__ == "__main__":
    unittest.main()
