"""The Debian package as a user meets it: scripts/package builds it, its desktop entry and metainfo
validate, dpkg installs it, a normal user with a fresh home starts /usr/bin/tavelmira on the demo
photos of /usr/share/tavelmira and the program keeps that user's settings and record in
~/.local/share/tavelmira, and a purge leaves none of the package's files behind.

It installs a package system-wide and adds a user for a moment, so it runs as root only: CI runs
it as a step of its own (.ci/run); elsewhere it reports itself as skipped (exit code 77).
    python3 tests/package/test_package.py
"""

import csv
import io
import os
import pwd
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import tavel  # noqa: E402  (the end-to-end helpers: windows, keys, waits)

SHARE = "/usr/share/tavelmira"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def run(*args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, text=True, timeout=1800, **kwargs).stdout


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError("%s is not a PNG" % path)
    return struct.unpack(">II", head[16:24])


class Program:
    """/usr/bin/tavelmira started as another user; stands in for an installation of tavel.App."""

    def __init__(self, root, user, home, runtime):
        self.root = root  # App keeps its log here
        self.exe = "/usr/bin/setpriv"
        # setpriv and env replace themselves with the program: the process id stays the program's,
        # which is how tavel.App finds its window.
        self.args = [
            "--reuid=%d" % user.pw_uid, "--regid=%d" % user.pw_gid, "--init-groups",
            "env", "-i", "HOME=" + home, "USER=" + user.pw_name, "LOGNAME=" + user.pw_name,
            "PATH=/usr/bin:/bin", "LANG=C.UTF-8", "DISPLAY=" + os.environ["DISPLAY"],
            "XDG_RUNTIME_DIR=" + runtime, "QT_QPA_PLATFORM=xcb", "/usr/bin/tavelmira",
        ]


class Package(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tavel-package-")
        os.chmod(self.tmp, 0o755)  # the user's home lies below
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)

    def build(self):
        out = run(os.path.join(ROOT, "scripts", "package"), cwd=ROOT)
        deb = out.strip().splitlines()[-1].removeprefix("package: ")
        self.assertTrue(deb.endswith(".deb") and os.path.isfile(deb), out)
        return deb

    def check_contents(self, deb):
        files = os.path.join(self.tmp, "contents")
        run("dpkg-deb", "-x", deb, files)
        listing = run("dpkg-deb", "-c", deb).splitlines()
        self.assertTrue(all(" root/root " in line for line in listing), "files not owned by root")

        self.assertTrue(os.access(os.path.join(files, "usr/bin/tavelmira"), os.X_OK))
        share = files + SHARE
        photos = [n for n in os.listdir(os.path.join(share, "photos")) if n.endswith(".jpg")]
        self.assertGreater(len(photos), 3)
        for name in ("Background/bg.bmp", "Sounds/music.wav", "Sounds/result.wav", "photos/names.csv",
                     "translations/tavelmira_en.qm"):
            self.assertTrue(os.path.isfile(os.path.join(share, name)), name)
        for size in ICON_SIZES:
            icon = os.path.join(files, "usr/share/icons/hicolor/%dx%d/apps/tavelmira.png" % (size, size))
            self.assertEqual(png_size(icon), (size, size))
        (desktop,) = os.listdir(os.path.join(files, "usr/share/applications"))
        (metainfo,) = os.listdir(os.path.join(files, "usr/share/metainfo"))
        run("desktop-file-validate", os.path.join(files, "usr/share/applications", desktop))
        run("appstreamcli", "validate", "--no-net", os.path.join(files, "usr/share/metainfo", metainfo))
        self.assertEqual(desktop.removesuffix(".desktop"), metainfo.removesuffix(".metainfo.xml"))

        depends = run("dpkg-deb", "-f", deb, "Depends")
        for library in ("libqt6widgets6", "libqt6multimedia6", "libjpeg62-turbo", "libxlsxwriter"):
            self.assertIn(library, depends)
        return desktop

    def add_user(self):
        name = "tavelpkg%d" % os.getpid()
        home = os.path.join(self.tmp, "home")
        run("useradd", "--create-home", "--home-dir", home, "--shell", "/bin/sh", "--user-group", name)
        self.addCleanup(subprocess.run, ["userdel", "--remove", name], capture_output=True)
        user = pwd.getpwnam(name)
        self.assertFalse(os.path.exists(os.path.join(home, ".local", "share", "tavelmira")))
        runtime = os.path.join(self.tmp, "runtime")
        os.mkdir(runtime, 0o700)
        os.chown(runtime, user.pw_uid, user.pw_gid)
        return user, home, runtime

    def start_window_manager(self):
        tavel.use_bare_display(self)
        wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def stop():
            wm.terminate()
            wm.wait(10)

        self.addCleanup(stop)
        tavel.wait_until(
            lambda: subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True)
            .stdout.count(b"window id"),
            15,
            "openbox",
        )

    def test_install_start_as_a_user_and_purge(self):
        deb = self.build()
        desktop = self.check_contents(deb)

        installed = subprocess.run(["dpkg", "-i", deb], capture_output=True, text=True)
        if installed.returncode != 0:  # libraries not there yet: apt brings them
            run("apt-get", "install", "-f", "-y", "-q", env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        self.addCleanup(subprocess.run, ["dpkg", "--purge", "tavelmira"], capture_output=True)
        owned = run("dpkg", "-L", "tavelmira").splitlines()
        entry = "/usr/share/applications/" + desktop
        self.assertIn(entry, owned)
        run("desktop-file-validate", entry)  # what a desktop's menu reads
        self.assertIn("tavelmira", run("/usr/bin/tavelmira", "--version"))

        user, home, runtime = self.add_user()
        self.start_window_manager()
        program = Program(self.tmp, user, home, runtime)
        app = tavel.App(program, cwd=home, args=program.args)
        self.addCleanup(app.kill)
        try:
            self.assertEqual(app.title(), tavel.TITLE)
            data = os.path.join(home, ".local", "share", "tavelmira")
            options = os.path.join(data, "Setting", "OPTIONS.INI")
            with open(options, encoding="utf-8") as f:
                lines = f.read().splitlines()
            self.assertEqual(len(lines), 10, lines)  # [General] and the nine keys
            self.assertEqual(lines[0], "[General]")
            self.assertIn("strPhotosPath=%s/photos/" % SHARE, lines)
            self.assertIn("strBackgroundPath=%s/Background/bg.bmp" % SHARE, lines)
            self.assertEqual(os.stat(options).st_uid, user.pw_uid)
            tavel.screenshot().save_png(os.path.join(tempfile.gettempdir(), "tavel-package-window.png"))

            # A draw on the demo photos: the winner, named by the bundled names list, is recorded
            # in the user's folder.
            record = os.path.join(data, "Records", "winners.csv")
            app.key("space")
            time.sleep(0.6)
            app.key("space")
            tavel.wait_until(lambda: os.path.exists(record) and os.path.getsize(record) > 100, 15, "the record")
            with open(record, "rb") as f:
                rows = list(csv.DictReader(io.StringIO(f.read()[3:].decode("utf-8"), newline="")))
            self.assertEqual(len(rows), 1)
            self.assertEqual(rows[0]["照片目录"], SHARE + "/photos")
            self.assertNotIn(rows[0]["姓名"], ("", rows[0]["照片"]))

            self.assertEqual(app.close(), 0)
            self.assertTrue(os.path.isfile(os.path.join(data, "Setting", "FEATURE.INI")))
        except BaseException:
            sys.stderr.write("--- output of the program ---\n%s\n" % app.output())
            raise

        # Nothing of the package changed, and the user owns nothing under /usr.
        self.assertEqual(run("dpkg", "--verify", "tavelmira"), "")
        self.assertEqual(run("find", "/usr", "-xdev", "-user", user.pw_name), "")

        # Folders such as /usr/share/icons are shared with other packages; the package's own
        # files and its folder under share must all go.
        files = [path for path in owned if not os.path.isdir(path)] + [SHARE]
        self.assertGreater(len(files), 10)
        run("dpkg", "--purge", "tavelmira")
        self.assertEqual([path for path in files if os.path.lexists(path)], [])
        self.assertNotEqual(subprocess.run(["dpkg", "-s", "tavelmira"], capture_output=True).returncode, 0)


if __name__ == "__main__":
    if os.geteuid() != 0:
        print("skipped: installs a package and adds a user, so it runs as root only (CI)")
        sys.exit(tavel.SKIP_EXIT_CODE)
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
