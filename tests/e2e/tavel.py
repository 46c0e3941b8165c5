"""Drives the real tavelmira executable for the end-to-end tests.

scripts/test starts a private X server with a window manager and a PulseAudio null sink and exports
DISPLAY and PULSE_SERVER; ctest adds TAVEL_DIST (the portable folder the build makes) and
TAVEL_TEST_DATA (tests/data). Standard library only, plus xdotool, xwininfo, wmctrl, ImageMagick's
import and parec.

A test file looks like this:

    import tavel

    class StartUp(tavel.TestCase):
        def test_window(self):
            app = self.start(self.install())
            self.assertGreater(app.geometry().width, 800)

    if __name__ == "__main__":
        tavel.main()
"""

import array
import csv
import io
import math
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import wave
from collections import namedtuple

TITLE = "Corvuna照片抽奖软件"
SKIP_EXIT_CODE = 77  # ctest's SKIP_RETURN_CODE for these tests
SINK = "nullsink"  # the null sink of scripts/test

Rect = namedtuple("Rect", "x y width height")


def _tool(name):
    # /usr/local/bin may hold stand-ins for ImageMagick on developer machines; take the real one.
    real = os.path.join("/usr/bin", name)
    return real if os.path.exists(real) else name


def _run(*args, timeout=30):
    return subprocess.run(args, check=True, capture_output=True, text=True, timeout=timeout).stdout


def wait_until(condition, timeout, what, interval=0.1):
    """Polls condition() until it returns something true, and returns that; fails after timeout s."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %g s waiting for %s" % (timeout, what))
        time.sleep(interval)


def dist_dir():
    return os.environ["TAVEL_DIST"]


def test_data(*parts):
    return os.path.join(os.environ["TAVEL_TEST_DATA"], *parts)


# --- installations ----------------------------------------------------------------------------


class Install:
    """A fresh copy of the portable folder, as an operator would unpack it, in a temporary folder.

    photos: None keeps the bundled demo photos; a list (of paths, or of (name, path) pairs) gives a
    photos folder with exactly those files; [] an empty photos folder; False no photos folder.
    The Setting folder is never copied: a fresh installation has none.
    """

    def __init__(self, photos=None):
        exe = os.path.join(dist_dir(), "tavelmira")
        if not os.path.exists(exe):
            raise AssertionError("no executable at %s: build the tavelmira target first" % exe)
        self.root = tempfile.mkdtemp(prefix="tavel-e2e-")
        self.dir = os.path.join(self.root, "install")
        shutil.copytree(dist_dir(), self.dir, symlinks=True, ignore=self._ignore_settings)
        if photos is not None:
            shutil.rmtree(self.photos_dir, ignore_errors=True)
            if photos is not False:
                os.makedirs(self.photos_dir)
                for item in photos:
                    name, source = item if isinstance(item, tuple) else (os.path.basename(item), item)
                    shutil.copyfile(source, os.path.join(self.photos_dir, name))

    def _ignore_settings(self, folder, names):
        return ["Setting"] if os.path.samefile(folder, dist_dir()) and "Setting" in names else []

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    @property
    def exe(self):
        return self.path("tavelmira")

    @property
    def photos_dir(self):
        return self.path("photos")

    @property
    def options_ini(self):
        return self.path("Setting", "OPTIONS.INI")

    @property
    def feature_ini(self):
        return self.path("Setting", "FEATURE.INI")

    def read_lines(self, *parts):
        """The lines of a text file of the installation, without line ends."""
        with open(self.path(*parts), "rb") as f:
            return f.read().decode("utf-8").splitlines()

    def write_text(self, relative, text):
        path = self.path(relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(text.encode("utf-8"))

    def remove(self):
        if not os.environ.get("TAVEL_E2E_KEEP"):
            shutil.rmtree(self.root, ignore_errors=True)


# --- screenshots ------------------------------------------------------------------------------


class Image:
    """An RGB picture: width, height and 3 bytes per pixel, row by row."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @classmethod
    def from_ppm(cls, blob):
        # P6 header: magic, width, height, maxval, each followed by one whitespace byte.
        fields, pos = [], 0
        while len(fields) < 4:
            while blob[pos : pos + 1].isspace():
                pos += 1
            if blob[pos : pos + 1] == b"#":
                pos = blob.index(b"\n", pos)
                continue
            end = pos
            while not blob[end : end + 1].isspace():
                end += 1
            fields.append(blob[pos:end])
            pos = end
        magic, width, height, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
        if magic != b"P6" or maxval != 255:
            raise ValueError("not an 8-bit binary PPM")
        data = blob[pos + 1 : pos + 1 + width * height * 3]
        if len(data) != width * height * 3:
            raise ValueError("PPM data is short")
        return cls(width, height, data)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i : i + 3])

    def crop(self, rect):
        x, y, w, h = rect
        if x < 0 or y < 0 or w <= 0 or h <= 0 or x + w > self.width or y + h > self.height:
            raise ValueError("crop %s outside %dx%d" % (tuple(rect), self.width, self.height))
        row = self.width * 3
        data = b"".join(self.data[(y + r) * row + x * 3 : (y + r) * row + (x + w) * 3] for r in range(h))
        return Image(w, h, data)

    def mean(self):
        """Average colour as an (r, g, b) tuple of floats."""
        n = self.width * self.height
        return tuple(sum(self.data[c::3]) / n for c in range(3))

    def colours(self):
        """The set of distinct (r, g, b) colours."""
        d = self.data
        return {d[i : i + 3] for i in range(0, len(d), 3)}

    def differing_fraction(self, other, tolerance=8):
        """Share of pixels in which some channel differs by more than tolerance."""
        if (self.width, self.height) != (other.width, other.height):
            raise ValueError("sizes differ")
        row = self.width * 3
        diff = 0
        for y in range(0, self.height * row, row):
            a, b = self.data[y : y + row], other.data[y : y + row]
            if a == b:  # most rows of two screenshots are equal; comparing them whole is fast
                continue
            diff += sum(
                1
                for i in range(0, row, 3)
                if abs(a[i] - b[i]) > tolerance
                or abs(a[i + 1] - b[i + 1]) > tolerance
                or abs(a[i + 2] - b[i + 2]) > tolerance
            )
        return diff / (self.width * self.height)

    def to_ppm(self):
        return b"P6\n%d %d\n255\n" % (self.width, self.height) + self.data

    def save_png(self, path):
        subprocess.run([_tool("convert"), "ppm:-", "png:" + path], input=self.to_ppm(), check=True)


def screenshot(rect=None):
    """The X screen, or the part of it in rect (screen coordinates)."""
    args = [_tool("import"), "-silent", "-window", "root"]
    if rect is not None:
        args += ["-crop", "%dx%d+%d+%d" % (rect.width, rect.height, rect.x, rect.y), "+repage"]
    blob = subprocess.run(args + ["-depth", "8", "ppm:-"], check=True, capture_output=True, timeout=60).stdout
    return Image.from_ppm(blob)


def type_text(text):
    """Types text with the keyboard into whatever window has the focus."""
    _run("xdotool", "type", "--delay", "10", text, timeout=60)


def colour_share(image, rgb, tolerance=12):
    """Share of the pixels of image that show the colour rgb."""
    solid = Image(image.width, image.height, bytes(rgb) * (image.width * image.height))
    return 1.0 - image.differing_fraction(solid, tolerance)


def focused_window():
    return int(_run("xdotool", "getwindowfocus").strip() or 0)


def press(*keys):
    """Sends keys to whichever window has the keyboard focus."""
    _run("xdotool", "key", *keys)


def bounding_box(image, rgb, tolerance=24, of_colour=False):
    """(x, y, width, height) of the pixels of image that are not the colour rgb (that are, with
    of_colour), to two pixels, or None when there are none."""
    xs, ys = [], []
    for y in range(0, image.height, 2):
        for x in range(0, image.width, 2):
            p = image.pixel(x, y)
            if any(abs(a - b) > tolerance for a, b in zip(p, rgb)) != of_colour:
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    x, y = min(xs), min(ys)
    return x, y, min(max(xs) + 2, image.width) - x, min(max(ys) + 2, image.height) - y


# The toolbar's buttons, left to right.
TOOLBAR = ["开 始", "全 屏", "选 项", "邮 箱", "主 页", "升 级", "关 于"]


def toolbar_centres(app):
    """x of each toolbar button's centre by its caption, found as the columns where its icon stands
    out from the bar (waits for the bar to be drawn)."""
    top, height, width = 10, 60, 900

    def icons():
        band = app.screenshot((0, top, width, height))
        background = band.pixel(width - 1, 0)

        def differs(x):
            return any(
                max(abs(a - b) for a, b in zip(band.pixel(x, y), background)) > 40
                for y in range(0, height, 2)
            )

        runs, start = [], None
        for x in range(width + 1):
            inside = x < width and differs(x)
            if inside and start is None:
                start = x
            elif not inside and start is not None:
                if x - start >= 30:
                    runs.append((start + x) // 2)
                start = None
        return runs if len(runs) == len(TOOLBAR) else None

    return dict(zip(TOOLBAR, wait_until(icons, 20, "the toolbar's seven icons")))


def dist_path(*parts):
    return os.path.join(dist_dir(), *parts)


def write_solid_bmp(path, width, height, rgb):
    """Writes a 24-bit bitmap of one colour (a background that is easy to tell on screen)."""
    row = bytes((rgb[2], rgb[1], rgb[0])) * width
    row += b"\0" * ((4 - len(row) % 4) % 4)
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def screen_rect():
    """The whole X screen (the root window) as a Rect."""
    info = _run("xwininfo", "-root")
    values = dict(line.strip().partition(":")[::2] for line in info.splitlines() if ":" in line)
    return Rect(0, 0, int(values["Width"]), int(values["Height"]))


# --- the party's record ----------------------------------------------------------------------


def read_record(install):
    """The rows of Records/winners.csv as dictionaries, or [] while there is none."""
    path = install.path("Records", "winners.csv")
    if not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        data = f.read()
    assert data.startswith(b"\xef\xbb\xbf"), "no byte-order mark"
    text = data[3:].decode("utf-8")
    return list(csv.DictReader(io.StringIO(text, newline="")))


def draw_to_rest(app, install, rows):
    """Space starts a draw and stops it; returns once the record holds rows rows."""
    app.key("space")
    time.sleep(0.6)
    app.key("space")
    wait_until(lambda: len(read_record(install)) == rows, 15, "row %d of the record" % rows)


# --- private X servers -----------------------------------------------------------------------


def _start_x_server(command, log, cwd=None):
    """Starts an X server (command without -displayfd) that picks a free display number itself
    and writes it to a descriptor once it is ready. Returns the process and the display name;
    fails with the server's output (in log, a binary file) when it does not start."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        [command[0], "-displayfd", str(write_end), *command[1:]],
        pass_fds=(write_end,),
        stdin=subprocess.DEVNULL,
        stdout=log,
        stderr=subprocess.STDOUT,
        start_new_session=True,
        cwd=cwd,
    )
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            os.close(read_end)
            server.kill()
            server.wait()
            log.seek(0)
            raise AssertionError("%s did not start: %s" % (
                os.path.basename(command[0]), log.read().decode("utf-8", "replace")))
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()




def use_bare_display(test, width=1920, height=1080):
    """Starts a private Xvfb with no window manager and points DISPLAY at it until test (a
    TestCase) ends: programs started after this call, input and screenshots all go there. Skips
    the test when Xvfb is missing. Returns the display name."""
    xvfb = shutil.which("Xvfb")
    if xvfb is None:
        test.skipTest("Xvfb is not installed")
    log = tempfile.TemporaryFile()
    server, display = _start_x_server(
        # -noreset: without a window manager the server would reset each time its last client
        # leaves (the readiness probe, say), refusing a program that connects just then.
        [xvfb, "-noreset", "-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp"], log)
    previous = os.environ.get("DISPLAY")

    def stop():
        if previous is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = previous
        if server.poll() is not None:
            # Ended under the test: its own words say why, for the test's failure to make sense.
            log.seek(0)
            sys.stderr.write("the X server of %s ended early (exit code %s):\n%s\n" % (
                display, server.returncode, log.read().decode("utf-8", "replace")))
        server.terminate()
        try:
            server.wait(10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()
        log.close()

    # Registered before the programs that the test starts on it, so it runs after they ended.
    test.addCleanup(stop)
    os.environ["DISPLAY"] = display
    _wait_for_display(display, server)
    return display


def _wait_for_display(display, server):
    """Waits until a client can open display (the server has said it is ready; on a busy machine
    the first connection may still be refused for a moment)."""

    def answers():
        if server.poll() is not None:
            raise AssertionError("the X server of %s ended (exit code %s)" % (display, server.returncode))
        return subprocess.run(["xdpyinfo", "-display", display], capture_output=True).returncode == 0

    wait_until(answers, 15, "the X server of %s to answer" % display, interval=0.2)


# --- a display with two monitors ---------------------------------------------------------------

_DUMMY_CONF = """
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 3200 1200
  EndSubSection
EndSection
"""

# The second monitor: a projector of 1280 x 1024 right of a 1920 x 1080 laptop screen.
SECOND_MONITOR = Rect(1920, 0, 1280, 1024)


def use_two_monitors(test):
    """Starts a private X server with two monitors side by side (Xorg's dummy driver: Xvfb shows
    Qt only one screen) and openbox on it, and points DISPLAY at it until test ends. The first
    monitor is 1920 x 1080 at 0,0 and primary; the second is SECOND_MONITOR. Skips the test when
    Xorg, its dummy driver or the rights to start it are missing."""
    xorg = shutil.which("Xorg")
    driver = "/usr/lib/xorg/modules/drivers/dummy_drv.so"
    if xorg is None or not os.path.exists(driver) or not shutil.which("xrandr"):
        test.skipTest("Xorg with the dummy driver is not installed")
    if os.geteuid() != 0:
        test.skipTest("Xorg needs root rights here")
    folder = tempfile.mkdtemp(prefix="xorg-")
    with open(os.path.join(folder, "dummy.conf"), "w") as f:
        f.write(_DUMMY_CONF)
    with open(os.path.join(folder, "xorg.out"), "w+b") as log:
        server, display = _start_x_server(
            [xorg, "-noreset", "-nolisten", "tcp", "+extension", "RANDR", "-config",
             os.path.join(folder, "dummy.conf"), "-logfile", os.path.join(folder, "xorg.log")],
            log, cwd=folder)
    previous = os.environ.get("DISPLAY")
    manager = None

    def stop():
        if previous is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = previous
        for process in (manager, server):
            if process is None:
                continue
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(folder, ignore_errors=True)

    test.addCleanup(stop)
    os.environ["DISPLAY"] = display
    _wait_for_display(display, server)
    _run("xrandr", "--newmode", "P1280", "109.00", "1280", "1368", "1496", "1712", "1024", "1027",
         "1034", "1063", "-hsync", "+vsync")
    _run("xrandr", "--addmode", "DUMMY1", "P1280")
    _run("xrandr", "--output", "DUMMY0", "--mode", "1920x1080", "--pos", "0x0", "--primary",
         "--output", "DUMMY1", "--mode", "P1280", "--pos", "1920x0")
    manager = subprocess.Popen(
        ["openbox", "--sm-disable"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL, start_new_session=True,
    )
    wait_until(
        lambda: subprocess.run(["xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"],
                               capture_output=True, text=True).stdout.count("window id") > 0,
        15, "openbox to start")
    return display


# --- the running program ----------------------------------------------------------------------


class App:
    """The program started from an installation, with its own current directory and environment."""

    def __init__(self, install, cwd=None, env=None, args=()):
        self.install = install
        if cwd is None:
            cwd = tempfile.mkdtemp(prefix="cwd-", dir=install.root)
        self.cwd = cwd
        self.env = dict(os.environ)
        self.env["QT_QPA_PLATFORM"] = "xcb"
        self.env.setdefault("LANG", "C.UTF-8")
        # Prepared pictures go to the installation's own cache folder, never the user's.
        self.env.setdefault("XDG_CACHE_HOME", os.path.join(install.root, "cache"))
        self.env.update(env or {})
        with tempfile.NamedTemporaryFile(prefix="app-", suffix=".log", dir=install.root, delete=False) as log:
            self.log_path = log.name
            self.process = subprocess.Popen(
                [install.exe, *args],
                cwd=cwd,
                env=self.env,
                stdin=subprocess.DEVNULL,
                stdout=log,
                stderr=subprocess.STDOUT,
                start_new_session=True,
            )
        self.pid = self.process.pid
        self._wid = None

    def output(self):
        """What the program wrote to stdout and stderr so far."""
        try:
            with open(self.log_path, "rb") as f:
                return f.read().decode("utf-8", "replace")
        except FileNotFoundError:
            return ""

    def running(self):
        return self.process.poll() is None

    # windows

    def windows(self, name=None):
        """Ids of this process's visible windows, with a title matching the regular expression name."""
        args = ["xdotool", "search", "--all", "--pid", str(self.pid), "--onlyvisible"]
        args += ["--name", name if name is not None else ""]
        found = subprocess.run(args, capture_output=True, text=True, timeout=30)
        return [int(w) for w in found.stdout.split()]

    def wait_window(self, name=None, timeout=30):
        """Waits for a visible window of the process whose title matches name (default: exactly the
        main window's caption) and returns its id; the largest one if there are several."""
        name = name if name is not None else "^%s$" % TITLE

        def found():
            if not self.running():
                raise AssertionError(
                    "the program ended (exit code %s) before showing its window; its output:\n%s"
                    % (self.process.returncode, self.output())
                )
            return self.windows(name)

        ids = wait_until(found, timeout, "a window titled %r" % name, interval=0.2)
        return max(ids, key=lambda w: self.geometry(w).width * self.geometry(w).height)

    def boxes(self):
        """Ids of the program's message boxes now shown. A box carries the caption of the window it
        comes from, the main window's: they are the windows of that title other than the main
        window (which a process that stops at its start never shows)."""
        return [w for w in self.windows("^%s$" % re.escape(TITLE)) if w != self._wid]

    def wait_box(self, timeout=15):
        """Waits for a message box of the program and returns its id."""
        return wait_until(self.boxes, timeout, "a box of the program", interval=0.2)[0]

    @property
    def wid(self):
        """The main window (found on first use)."""
        if self._wid is None:
            self._wid = self.wait_window()
        return self._wid

    def title(self, wid=None):
        return _run("xdotool", "getwindowname", str(wid or self.wid)).rstrip("\n")

    def geometry(self, wid=None):
        """The client area of a window in screen coordinates, as a Rect."""
        info = _run("xwininfo", "-id", str(wid or self.wid))
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return Rect(
            int(values["Absolute upper-left X"]),
            int(values["Absolute upper-left Y"]),
            int(values["Width"]),
            int(values["Height"]),
        )

    def activate(self, wid=None):
        _run("xdotool", "windowactivate", "--sync", str(wid or self.wid))

    def screenshot(self, rect=None, wid=None):
        """The window's client area, or rect within it (window coordinates)."""
        g = self.geometry(wid)
        if rect is None:
            return screenshot(g)
        return screenshot(Rect(g.x + rect[0], g.y + rect[1], rect[2], rect[3]))

    # input; coordinates are relative to the window's client area

    def key(self, *keys, wid=None):
        """Sends keys in xdotool's names (space, Escape, alt+F4) to the window."""
        _run("xdotool", "key", "--window", str(wid or self.wid), *keys)

    def move(self, x, y, wid=None):
        _run("xdotool", "mousemove", "--window", str(wid or self.wid), str(x), str(y))

    def click(self, x, y, button=1, wid=None):
        """Moves the pointer to x, y and clicks button (1 left, 2 middle, 3 right)."""
        _run("xdotool", "mousemove", "--window", str(wid or self.wid), str(x), str(y), "click", str(button))

    def double_click(self, x, y, button=1, wid=None):
        _run(
            "xdotool", "mousemove", "--window", str(wid or self.wid), str(x), str(y),
            "click", "--repeat", "2", "--delay", "80", str(button),
        )

    def drag(self, x1, y1, x2, y2, steps=10, wid=None):
        """Presses the left button at x1, y1, moves in steps to x2, y2 and releases it there."""
        w = str(wid or self.wid)
        _run("xdotool", "mousemove", "--window", w, str(x1), str(y1), "mousedown", "1")
        for i in range(1, steps + 1):
            x = x1 + (x2 - x1) * i // steps
            y = y1 + (y2 - y1) * i // steps
            _run("xdotool", "mousemove", "--window", w, str(x), str(y))
            time.sleep(0.02)
        _run("xdotool", "mouseup", "1")

    # ending

    def close(self, timeout=20):
        """Asks the window manager to close the main window, as the title bar's close button does
        (the program gets a polite close request and runs its close steps), and waits until the
        process has ended. Returns its exit code."""
        _run("wmctrl", "-i", "-c", str(self.wid))
        return self.wait_exit(timeout)

    def wait_exit(self, timeout=20):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end within %g s" % timeout) from None

    def kill(self):
        if self.running():
            os.killpg(self.pid, signal.SIGKILL)
            self.process.wait()


# --- sound ------------------------------------------------------------------------------------


def sound_available():
    return bool(os.environ.get("PULSE_SERVER")) and shutil.which("parec") is not None


class Recorder:
    """Records what plays on the null sink into a WAV file (16-bit stereo, 44.1 kHz)."""

    def __init__(self, path, source=SINK + ".monitor"):
        self.path = path
        with open(path + ".log", "wb") as log:
            self.process = subprocess.Popen(
                ["parec", "--latency-msec=20", "-d", source, "--file-format=wav", path],
                stdout=subprocess.DEVNULL,
                stderr=log,
            )
        # The monitor delivers silence all the time, so a growing file means recording has begun.
        def recording():
            if self.process.poll() is not None:
                with open(path + ".log", "rb") as f:
                    raise AssertionError("parec ended: " + f.read().decode("utf-8", "replace"))
            return os.path.exists(path) and os.path.getsize(path) > 4096

        wait_until(recording, 10, "parec to record")

    def stop(self):
        """Ends the recording (parec completes the WAV header on SIGINT) and returns the Sound."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
            self.process.wait(10)
        return Sound.load(self.path)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class Sound:
    """Loudness over time of a 16-bit WAV file, in windows of window_ms milliseconds: levels[i] is
    the RMS of window i over all channels, from 0 (silence) to 1 (full scale)."""

    def __init__(self, levels, window_ms):
        self.levels, self.window_ms = levels, window_ms

    @classmethod
    def load(cls, path, window_ms=10):
        with wave.open(path, "rb") as w:
            if w.getsampwidth() != 2:
                raise ValueError("%s: only 16-bit WAV is supported" % path)
            channels, rate = w.getnchannels(), w.getframerate()
            samples = array.array("h", w.readframes(w.getnframes()))
        if sys.byteorder == "big":
            samples.byteswap()
        step = max(1, rate * window_ms // 1000) * channels
        levels = []
        for start in range(0, len(samples) - step + 1, step):
            chunk = samples[start : start + step]
            levels.append(math.sqrt(sum(s * s for s in chunk) / len(chunk)) / 32768.0)
        return cls(levels, window_ms)

    @property
    def duration_ms(self):
        return len(self.levels) * self.window_ms

    def spans(self, threshold=0.01):
        """(start_ms, end_ms) of each stretch louder than threshold."""
        result, start = [], None
        for i, level in enumerate(self.levels + [0.0]):
            if level > threshold and start is None:
                start = i
            elif level <= threshold and start is not None:
                result.append((start * self.window_ms, i * self.window_ms))
                start = None
        return result

    def audible_ms(self, threshold=0.01):
        return sum(end - start for start, end in self.spans(threshold))

    def longest_silence(self, threshold=0.01, start_ms=0, end_ms=None):
        """Longest run of quiet windows between start_ms and end_ms, in milliseconds."""
        first = start_ms // self.window_ms
        last = len(self.levels) if end_ms is None else min(len(self.levels), end_ms // self.window_ms)
        longest = run = 0
        for level in self.levels[first:last]:
            run = run + 1 if level <= threshold else 0
            longest = max(longest, run)
        return longest * self.window_ms


# --- test cases -------------------------------------------------------------------------------


class TestCase(unittest.TestCase):
    """Makes installations and starts the program; everything is removed or ended after the test,
    and the program's output is printed (ctest shows it when the test fails)."""

    def install(self, photos=None):
        inst = Install(photos)
        self.addCleanup(inst.remove)
        return inst

    def start(self, install, cwd=None, env=None, args=(), wait=True):
        """Starts the program; with wait, returns once its main window is visible."""
        app = App(install, cwd=cwd, env=env, args=args)
        self.addCleanup(self._end, app)
        if wait:
            app.wid
        return app

    def _end(self, app):
        app.kill()
        out = app.output().strip()
        if out:
            sys.stderr.write("--- output of %s (pid %d) ---\n%s\n" % (app.install.exe, app.pid, out))

    def require_sound(self):
        if not sound_available():
            self.skipTest("no PulseAudio server (PULSE_SERVER is not set)")


def main():
    """Runs the tests of the calling module; exits 77 (skipped) without an X display."""
    if not os.environ.get("DISPLAY"):
        print("skipped: no X display (DISPLAY is not set); scripts/test starts one")
        sys.exit(SKIP_EXIT_CODE)
    program = unittest.main(exit=False, verbosity=2)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(SKIP_EXIT_CODE)
    sys.exit(0)
