"""The Windows installer under Wine: tavelmira-<version>-win64-setup.exe, which scripts/windows
makes with NSIS, installed silently (/S) as a user into a fresh Wine prefix, the installed program
started from the install folder as the Start menu starts it, then uninstalled silently. Runs when
TAVEL_WINDOWS_SETUP names the installer (scripts/windows --test sets it); skipped otherwise.

Checked: the install folder (%LOCALAPPDATA%\\Programs\\tavelmira) with the installer's marker, the
Start menu entry and the desktop shortcut, the uninstall key in the registry (wine reg query); the
installed program's window caption, its first start writing the nine-line OPTIONS.INI into
%APPDATA%\\tavelmira\\Setting naming the installed photos and background, and nothing into the
install folder; every photo prepared into the picture cache in %LOCALAPPDATA%\\tavelmira; a
draw recorded in %APPDATA%\\tavelmira\\Records\\winners.csv; an install over the
installed program (an upgrade) keeping the settings and the record; the uninstaller removing the
program's files, its shortcuts, the uninstall key and the picture cache while the settings and the
record stay.

Not checked here: the installer's and uninstaller's pages (the desktop shortcut's box, the
uninstaller's box for removing the settings and records, off by default), which a silent run
skips, and that Windows' own "Apps & features" lists the key: Wine has no such panel.

Wine links the prefix's Desktop (and Documents, ...) to $HOME: the test gives Wine a home of its
own, so that the desktop shortcut lands in a temporary folder, and keeps winemenubuilder from
copying the Start menu entry into the desktop's menus."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import tavel
import test_windows

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\tavelmira"


class Folder:
    """A folder of the Wine prefix, seen from this machine."""

    def __init__(self, path):
        self.dir = path

    def path(self, *parts):
        return os.path.join(self.dir, *parts)


class InstalledWine(tavel.Install):
    """The installed program as tavel.App starts it: wine <install folder>\\tavelmira.exe, named
    by its Windows path. root is a temporary folder for the program's log and current folder."""

    def __init__(self, program):
        self.root = tempfile.mkdtemp(prefix="tavel-wine-setup-")
        self.program = program

    @property
    def exe(self):
        return shutil.which("wine")


def reg_query(env, key, value=None):
    """The values of a registry key as {name: (type, data)}, or None when the key is missing."""
    args = ["wine", "reg", "query", key] + (["/v", value] if value else [])
    done = subprocess.run(args, capture_output=True, text=True, timeout=120, env=env)
    if done.returncode != 0:
        return None
    values = {}
    for line in done.stdout.splitlines():
        m = re.match(r"^\s+(\S+)\s+(REG_\w+)\s+(.*)$", line)
        if m:
            values[m.group(1)] = (m.group(2), m.group(3).rstrip("\r"))
    return values


class WindowsSetup(tavel.TestCase):
    @classmethod
    def setUpClass(cls):
        setup = os.environ["TAVEL_WINDOWS_SETUP"]
        if not os.path.exists(setup):
            raise AssertionError("no Windows installer at %s: run scripts/windows" % setup)
        if shutil.which("wine") is None:
            raise AssertionError("wine is not installed (scripts/windows --test installs it)")
        cls.setup = setup
        m = re.search(r"tavelmira-([0-9.]+)-win64-setup\.exe$", setup)
        cls.version = m.group(1) if m else None
        cls.work = tempfile.mkdtemp(prefix="tavel-wineprefix-setup-")
        cls.home = os.path.join(cls.work, "home")
        os.makedirs(cls.home)
        cls.prefix = os.path.join(cls.work, "prefix")
        cls.env = {
            "WINEPREFIX": cls.prefix,
            "WINEDEBUG": "-all",
            # No offer to download Wine's Mono and Gecko into the new prefix; no copies of the
            # Start menu entries in the desktop's menus.
            "WINEDLLOVERRIDES": "mscoree=;mshtml=;winemenubuilder.exe=d",
            "HOME": cls.home,
            # Wine maps Windows names to this machine's in the locale's character set.
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "QT_QPA_PLATFORM": "windows",
        }
        cls.wine_env = {**os.environ, **cls.env}
        start = time.monotonic()
        subprocess.run(["wineboot", "--init"], check=True, capture_output=True, timeout=600, env=cls.wine_env)
        cls.wait_wine()
        print("wine: a new prefix took %.0f s" % (time.monotonic() - start))
        users = [u for u in os.listdir(os.path.join(cls.prefix, "drive_c", "users")) if u != "Public"]
        if len(users) != 1:
            raise AssertionError("one user in the Wine prefix, not %s" % users)
        cls.user = users[0]
        cls.profile = os.path.join(cls.prefix, "drive_c", "users", cls.user)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "--kill"], capture_output=True, timeout=60, env=cls.wine_env)
        if not os.environ.get("TAVEL_E2E_KEEP"):
            shutil.rmtree(cls.work, ignore_errors=True)

    @classmethod
    def wait_wine(cls):
        """Waits until every process of the prefix has ended (an uninstaller copies itself to the
        temporary folder and runs from there: the one started returns at once)."""
        subprocess.run(["wineserver", "--wait"], check=True, timeout=600, env=cls.wine_env)

    def wine(self, *args, timeout=300):
        done = subprocess.run(["wine", *args], capture_output=True, text=True, timeout=timeout, env=self.wine_env)
        self.wait_wine()
        return done

    def unix(self, windows_path):
        """A path of the prefix's C: drive as this machine names it."""
        m = re.match(r"^[Cc]:\\(.*)$", windows_path)
        self.assertIsNotNone(m, "a path on C:, not %r" % windows_path)
        return os.path.join(self.prefix, "drive_c", *m.group(1).split("\\"))

    def start_installed(self, program):
        install = InstalledWine(program)
        self.addCleanup(install.remove)
        app = test_windows.WineApp(install, env=self.env, args=[program])
        self.addCleanup(self._end, app)
        app._wid = app.wait_window(timeout=90)
        return app

    def _end(self, app):
        super()._end(app)
        subprocess.run(["wineserver", "--kill"], capture_output=True, timeout=60, env=self.wine_env)

    def test_install_draw_upgrade_and_uninstall(self):
        # --- install, silently, as the user -------------------------------------------------------
        done = self.wine(self.setup, "/S")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

        key = reg_query(self.wine_env, UNINSTALL_KEY)
        self.assertIsNotNone(key, "the uninstall key %s" % UNINSTALL_KEY)
        location = key["InstallLocation"][1]
        self.assertEqual(location.lower(), r"c:\users\%s\appdata\local\programs\tavelmira" % self.user.lower())
        folder = Folder(self.unix(location))
        program = location + r"\tavelmira.exe"
        self.assertEqual(key["DisplayName"], ("REG_SZ", "tavelmira"))
        if self.version:
            self.assertEqual(key["DisplayVersion"], ("REG_SZ", self.version))
        self.assertEqual(key["DisplayIcon"], ("REG_SZ", program + ",0"))
        self.assertEqual(key["Publisher"][0], "REG_SZ")
        self.assertTrue(key["Publisher"][1])
        uninstaller = location + r"\uninstall.exe"
        self.assertEqual(key["UninstallString"], ("REG_SZ", '"%s"' % uninstaller))
        self.assertEqual(key["QuietUninstallString"], ("REG_SZ", '"%s" /S' % uninstaller))
        self.assertEqual(key["NoModify"], ("REG_DWORD", "0x1"))
        self.assertEqual(key["NoRepair"], ("REG_DWORD", "0x1"))
        self.assertEqual(key["EstimatedSize"][0], "REG_DWORD")
        size_kb = int(key["EstimatedSize"][1], 16)
        files_kb = sum(
            os.path.getsize(os.path.join(d, f)) for d, _, names in os.walk(folder.dir) for f in names
        ) / 1024
        self.assertLess(abs(size_kb - files_kb), files_kb * 0.1 + 64, "EstimatedSize in KB")

        for name in ("tavelmira.exe", "tavelmira.installed", "uninstall.exe", "Qt6Core.dll",
                     os.path.join("platforms", "qwindows.dll"), os.path.join("Background", "bg.bmp"),
                     os.path.join("Sounds", "music.wav")):
            self.assertTrue(os.path.isfile(folder.path(name)), "%s in the install folder" % name)
        photos = os.listdir(folder.path("photos"))
        self.assertTrue(photos, "the demo photos are installed")
        start_menu = os.path.join(self.profile, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                                  "Programs", "tavelmira.lnk")
        desktop = os.path.join(self.profile, "Desktop", "tavelmira.lnk")
        self.assertTrue(os.path.isfile(start_menu), "the Start menu entry")
        self.assertTrue(os.path.isfile(desktop), "the desktop shortcut (ticked by default)")
        installed = sorted(
            os.path.relpath(os.path.join(d, f), folder.dir) for d, _, names in os.walk(folder.dir) for f in names
        )

        # --- the installed program ------------------------------------------------------------
        data = Folder(os.path.join(self.profile, "AppData", "Roaming", "tavelmira"))
        self.assertFalse(os.path.exists(data.dir), "no data folder before the first start")
        app = self.start_installed(program)
        self.assertEqual(app.title(), tavel.TITLE)
        options = data.path("Setting", "OPTIONS.INI")
        tavel.wait_until(lambda: os.path.exists(options), 30, "the options file in %APPDATA%")
        with open(options, "rb") as f:
            text = f.read()
        self.assertIn(b"\r\n", text, "a Windows settings file has CR LF line ends")
        lines = text.decode("utf-8").splitlines()
        # The nine settings of a first start under [General], as the Linux package's test reads them.
        self.assertEqual(lines[0], "[General]")
        self.assertEqual(len(lines[1:]), 9, lines)
        # Windows compares paths without case: the program's own path is the loader's spelling.
        lowered = [line.lower() for line in lines]
        self.assertIn(("strPhotosPath=" + location + "\\photos\\").lower(), lowered)
        self.assertIn(("strBackgroundPath=" + location + "\\Background\\bg.bmp").lower(), lowered)
        self.assertFalse(os.path.exists(folder.path("Setting")), "nothing written beside the executable")

        # The photos are prepared for the stage into the user's cache folder, its entries sealed
        # with a secret the first start makes there.
        cache = os.path.join(self.profile, "AppData", "Local", "tavelmira")
        tavel.wait_until(lambda: os.path.isfile(os.path.join(cache, "entries.key")), 30, "the cache's secret")
        jpegs = [p for p in photos if os.path.splitext(p)[1].lower() in (".jpg", ".jpeg", ".jpe")]
        tavel.wait_until(lambda: len([n for n in os.listdir(cache) if n.endswith(".prep")]) >= len(jpegs),
                         60, "a prepared picture of every photo in the cache folder")

        # A draw, recorded in the user's data folder. Wine takes the keyboard only as the X server
        # gives it to the focused window (test_windows.WineApp.press).
        tavel.toolbar_centres(app)  # the window is drawn
        app.press("space")
        time.sleep(2)
        app.press("space")
        rows = tavel.wait_until(lambda: tavel.read_record(data) or None, 30, "the winner in Records/winners.csv")
        self.assertEqual(len(rows), 1, rows)
        self.assertEqual(rows[0]["照片目录"].lower(), (location + "\\photos").lower(), rows[0])
        self.assertIn(rows[0]["照片"], photos, "the winner is one of the installed photos")
        self.assertFalse(os.path.exists(folder.path("Records")), "no record beside the executable")
        time.sleep(1.5)  # the slow-down to the winner
        self.assertEqual(app.close(timeout=60), 0)
        self.assertTrue(os.path.exists(data.path("Setting", "FEATURE.INI")), "closing saves the photo frame")
        self.wait_wine()
        with open(data.path("Records", "winners.csv"), "rb") as f:
            record = f.read()
        with open(options, "rb") as f:
            options_text = f.read()

        # --- an install over it: the settings and the record stay, the program is whole -----------
        stale = folder.path("stale-from-an-old-version.dll")
        with open(stale, "wb") as f:
            f.write(b"not installed by this version")
        done = self.wine(self.setup, "/S")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        with open(data.path("Records", "winners.csv"), "rb") as f:
            self.assertEqual(f.read(), record, "an upgrade keeps the record")
        with open(options, "rb") as f:
            self.assertEqual(f.read(), options_text, "an upgrade keeps the settings")
        again = sorted(
            os.path.relpath(os.path.join(d, f), folder.dir) for d, _, names in os.walk(folder.dir) for f in names
        )
        # A file the installer did not put there is not the installer's to remove.
        self.assertEqual(again, sorted(installed + [os.path.basename(stale)]))
        os.remove(stale)
        self.assertIsNotNone(reg_query(self.wine_env, UNINSTALL_KEY))

        # --- uninstall, silently, as "Apps & features" does quietly ------------------------------
        quiet = reg_query(self.wine_env, UNINSTALL_KEY, "QuietUninstallString")["QuietUninstallString"][1]
        m = re.match(r'^"([^"]+)"\s*(.*)$', quiet)
        self.assertIsNotNone(m, quiet)
        done = self.wine(m.group(1), *m.group(2).split())
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertFalse(os.path.exists(folder.dir), "the install folder is removed: %s" % (
            sorted(os.listdir(folder.dir)) if os.path.isdir(folder.dir) else ""))
        self.assertFalse(os.path.exists(start_menu), "the Start menu entry is removed")
        self.assertFalse(os.path.exists(desktop), "the desktop shortcut is removed")
        self.assertIsNone(reg_query(self.wine_env, UNINSTALL_KEY), "the uninstall key is removed")
        self.assertFalse(
            os.path.exists(os.path.join(self.profile, "AppData", "Local", "tavelmira")), "the picture cache is removed"
        )
        # The party's record and the settings stay unless the user ticks the box, which /S never does.
        with open(data.path("Records", "winners.csv"), "rb") as f:
            self.assertEqual(f.read(), record)
        self.assertTrue(os.path.exists(options))


if __name__ == "__main__":
    if not os.environ.get("TAVEL_WINDOWS_SETUP"):
        print("skipped: TAVEL_WINDOWS_SETUP is not set (scripts/windows --test runs this test)")
        sys.exit(tavel.SKIP_EXIT_CODE)
    tavel.main()
