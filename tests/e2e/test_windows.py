"""The Windows build under Wine: the zip that scripts/windows makes, unpacked as an operator would,
run by Debian's wine on the test display in a Wine prefix of its own. Runs when TAVEL_WINDOWS_ZIP
names the zip (scripts/windows --test sets it); skipped otherwise.

What Wine does not show of Windows: on a desktop that the X window manager manages, Wine's taskbar
window (class Shell_TrayWnd, of Wine's explorer) is an empty 1 x 1 window that starts hidden; the
test sees the program find it and show it again when full screen ends, not a real taskbar hide.
The sound device is Wine's, so sound is not listened to here."""

import json
import os
import shutil
import stat
import subprocess
import tempfile
import sys
import time
import zipfile

import tavel

XDG_OPEN = """#!/usr/bin/env python3
import json, os, sys
with open(os.environ["TAVEL_XDG_LOG"], "a") as log:
    log.write(json.dumps(sys.argv[1:]) + "\\n")
"""

STAGE = (30, 90, 200)  # the colour of the test's background picture


def wine_taskbar_shown():
    """Whether Wine's taskbar window (Shell_TrayWnd, an X window of Wine's explorer) is mapped."""
    found = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--class", r"^explorer\.exe$"],
        capture_output=True, text=True, timeout=30,
    )
    return bool(found.stdout.split())


def windows_path(path):
    """A path of this machine as the program sees it under Wine: on drive Z:, with backslashes."""
    return "Z:" + path.replace("/", "\\")


class WineInstall(tavel.Install):
    """The zip unpacked into a temporary folder; the program runs as wine <folder>\\tavelmira.exe."""

    def __init__(self, zip_path):
        self.root = tempfile.mkdtemp(prefix="tavel-wine-")
        with zipfile.ZipFile(zip_path) as z:
            z.extractall(self.root)
            top = {name.split("/")[0] for name in z.namelist()}
        if len(top) != 1:
            raise AssertionError("the zip should hold one folder, not %s" % sorted(top))
        self.dir = os.path.join(self.root, top.pop())

    @property
    def exe(self):
        return shutil.which("wine")

    @property
    def program(self):
        return self.path("tavelmira.exe")


class WineApp(tavel.App):
    """The program under wine. Its windows are found by their title: the process that owns them
    is Wine's, not the one started here."""

    def windows(self, name=None):
        args = ["xdotool", "search", "--all", "--onlyvisible", "--name", name if name is not None else ""]
        found = subprocess.run(args, capture_output=True, text=True, timeout=30)
        return [int(w) for w in found.stdout.split()]

    def press(self, *keys):
        # Wine takes the keyboard as the X server sends it to the focused window, not events sent
        # to a window by another client; and only once it has taken the focus itself.
        self.activate()
        time.sleep(0.5)
        tavel.press(*keys)


class Windows(tavel.TestCase):
    @classmethod
    def setUpClass(cls):
        zip_path = os.environ["TAVEL_WINDOWS_ZIP"]
        if not os.path.exists(zip_path):
            raise AssertionError("no Windows zip at %s: run scripts/windows" % zip_path)
        if shutil.which("wine") is None:
            raise AssertionError("wine is not installed (scripts/windows installs it)")
        cls.zip = zip_path
        cls.work = tempfile.mkdtemp(prefix="tavel-wineprefix-")
        cls.env = {
            "WINEPREFIX": os.path.join(cls.work, "prefix"),
            "WINEDEBUG": "-all",
            # No offer to download Wine's Mono and Gecko into the new prefix.
            "WINEDLLOVERRIDES": "mscoree=;mshtml=",
            "QT_QPA_PLATFORM": "windows",
        }
        os.environ.update({k: v for k, v in cls.env.items() if k.startswith("WINE")})
        start = time.monotonic()
        subprocess.run(["wineboot", "--init"], check=True, capture_output=True, timeout=600)
        subprocess.run(["wineserver", "--wait"], check=True, timeout=600)
        print("wine: a new prefix took %.0f s" % (time.monotonic() - start))

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "--kill"], capture_output=True, timeout=60)
        shutil.rmtree(cls.work, ignore_errors=True)

    def install(self, photos=None):
        inst = WineInstall(self.zip)
        self.addCleanup(inst.remove)
        return inst

    def start(self, install, env=None):
        app = WineApp(install, env={**self.env, **(env or {})}, args=[install.program])
        self.addCleanup(self._end, app)
        # The first start of a prefix loads much of Wine.
        app._wid = app.wait_window(timeout=90)
        return app

    def _end(self, app):
        super()._end(app)
        # What the killed wine process left behind in the prefix.
        subprocess.run(["wineserver", "--kill"], capture_output=True, timeout=60)

    def test_version_option_reads_the_version_resource(self):
        install = self.install()
        out = subprocess.run(
            ["wine", install.program, "--version"],
            capture_output=True, text=True, timeout=120, check=True,
            env={**os.environ, **self.env},
        ).stdout
        self.assertEqual(out.strip(), "tavelmira 2.00")

    def test_first_start_writes_windows_paths_and_shows_the_version(self):
        install = self.install()
        bin_dir = os.path.join(install.root, "bin")
        os.makedirs(bin_dir)
        handler = os.path.join(bin_dir, "xdg-open")
        with open(handler, "w") as f:
            f.write(XDG_OPEN)
        os.chmod(handler, os.stat(handler).st_mode | stat.S_IXUSR)
        log = os.path.join(install.root, "xdg-open.log")
        # Wine hands web addresses to winebrowser, which hands them to xdg-open.
        app = self.start(install, env={"PATH": bin_dir + os.pathsep + os.environ["PATH"], "TAVEL_XDG_LOG": log})

        self.assertEqual(app.title(), tavel.TITLE)
        with open(install.options_ini, "rb") as f:
            options = f.read()
        self.assertIn(b"\r\n", options, "a Windows settings file has CR LF line ends")
        lines = options.decode("utf-8").splitlines()
        folder = windows_path(install.dir) + "\\"
        self.assertIn("strPhotosPath=" + folder + "photos\\", lines)
        self.assertIn("strBackgroundPath=" + folder + "Background\\bg.bmp", lines)

        # The status bar's version is the one the update button asks the maker's site about.
        x = tavel.toolbar_centres(app)
        app.activate()
        app.click(x["升 级"], 45)

        def handed_over():
            if not os.path.exists(log):
                return None
            with open(log, encoding="utf-8") as f:
                return [json.loads(line) for line in f] or None

        urls = tavel.wait_until(handed_over, 30, "the update address to reach xdg-open")
        self.assertEqual(len(urls), 1)
        self.assertRegex(urls[0][-1], r"/update\.php\?name=tavelmira&version=2\.00&edition=Free$")

        self.assertEqual(app.close(timeout=60), 0)
        self.assertTrue(os.path.exists(install.feature_ini), "closing saves the photo frame")

    def test_space_draws_and_the_winner_is_recorded(self):
        install = self.install()
        app = self.start(install)
        tavel.toolbar_centres(app)  # the window is drawn
        g = app.geometry()
        stage = (240, 100, g.width - 250, g.height - 130)
        app.press("space")
        shots, changes = [app.screenshot(stage)], 0
        deadline = time.monotonic() + 15
        while changes < 3 and time.monotonic() < deadline:
            time.sleep(0.25)
            shots.append(app.screenshot(stage))
            if shots[-2].differing_fraction(shots[-1]) > 0.001:
                changes += 1
        self.assertGreaterEqual(changes, 3, "the photos should change while the draw runs")

        app.press("space")
        record = install.path("Records", "winners.csv")
        tavel.wait_until(lambda: os.path.exists(record) and os.path.getsize(record) > 0, 30, "the winners record")
        time.sleep(1.5)  # the slow-down to the winner
        first = app.screenshot(stage)
        time.sleep(0.6)
        self.assertLess(first.differing_fraction(app.screenshot(stage)), 0.0005, "the draw should be at rest")

        with open(record, "rb") as f:
            data = f.read()
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"), "no byte-order mark")
        lines = data[3:].decode("utf-8").splitlines()
        self.assertEqual(len(lines), 2, "a header and one winner: %r" % lines)
        self.assertIn(windows_path(install.photos_dir), lines[1])
        self.assertEqual(app.close(timeout=60), 0)

    def test_full_screen_covers_the_screen_and_comes_back(self):
        install = self.install()
        screen = tavel.screen_rect()
        tavel.write_solid_bmp(
            install.path("Background", "bg.bmp"), screen.width + 64, screen.height + 64, STAGE
        )
        app = self.start(install)
        normal = app.geometry()
        self.assertLess(normal.width * normal.height, screen.width * screen.height)
        self.assertFalse(wine_taskbar_shown(), "Wine's taskbar window starts hidden")
        app.activate()
        app.double_click(normal.width // 2, normal.height // 2)
        tavel.wait_until(lambda: app.geometry() == screen, 20, "the window to cover the screen")
        # Nothing but the stage along the edges: no toolbar, panel, status bar or taskbar (Wine
        # may show the last picture of the window a moment longer).
        edges = [(0, 0, screen.width, 120), (0, 0, 260, screen.height), (0, screen.height - 40, screen.width, 40)]

        def only_stage():
            shot = tavel.screenshot()
            return all(tavel.colour_share(shot.crop(rect), STAGE) > 0.99 for rect in edges)

        tavel.wait_until(only_stage, 15, "only the stage along the screen's edges", interval=0.5)
        self.assertFalse(wine_taskbar_shown())

        # Leaving full screen shows the taskbar again: the program found Wine's taskbar window. The
        # window comes back, though under Wine and openbox not to its maximized place but to the
        # screen less the window manager's frame.
        app.press("Escape")

        def back():
            g = app.geometry()
            return g != screen and g.width > screen.width * 0.9 and g.height > screen.height * 0.9

        tavel.wait_until(back, 20, "the window to leave full screen")
        tavel.wait_until(wine_taskbar_shown, 10, "the taskbar window to be shown")
        self.assertTrue(app.running())
        self.assertEqual(app.close(timeout=60), 0)


if __name__ == "__main__":
    if not os.environ.get("TAVEL_WINDOWS_ZIP"):
        print("skipped: TAVEL_WINDOWS_ZIP is not set (scripts/windows --test runs this test)")
        sys.exit(tavel.SKIP_EXIT_CODE)
    tavel.main()
