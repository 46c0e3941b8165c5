"""A verifiable party with the real program: draws of one winner and of two, a kill -9 and a
restart that keeps the seed, then the check run as an auditor would, without a display; a row
changed by hand fails its draw. A party of five draws, a grid of four among them, whose stage comes
to rest on exactly the photos the record names."""

import os
import shutil
import subprocess
import tempfile
import time

import tavel

PHOTOS = ["participant_01.jpg", "participant_02.jpg", "participant_03.jpg", "participant_04.jpg",
          "participant_05.jpg", "participant_06.jpg"]

# Photos of one colour each, far from each other and from the stage's background.
COLOURS = {
    "blue.jpg": (0, 0, 255), "green.jpg": (0, 190, 0), "magenta.jpg": (255, 0, 255),
    "cyan.jpg": (0, 255, 255), "violet.jpg": (120, 0, 255), "lime.jpg": (150, 255, 0),
    "navy.jpg": (0, 0, 110), "teal.jpg": (0, 120, 120), "grey.jpg": (128, 128, 128),
}


def solid_photos(folder):
    """The coloured photos as JPEG files in folder; their paths."""
    os.makedirs(folder, exist_ok=True)
    paths = []
    for name, (r, g, b) in COLOURS.items():
        path = os.path.join(folder, name)
        subprocess.run(["convert", "-size", "400x300", "xc:rgb(%d,%d,%d)" % (r, g, b), "-quality", "95", path],
                       check=True)
        paths.append(path)
    return paths


def verify(install):
    """Runs the check with no display at all; returns (exit status, lines)."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    done = subprocess.run(
        [install.exe, "--verify", install.path("Records", "winners.csv"),
         "--seed-file", install.path("Records", "seed.txt")],
        env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    return done.returncode, done.stdout.decode("utf-8").splitlines()


class Verify(tavel.TestCase):
    def test_party_verifies_and_a_changed_row_does_not(self):
        install = self.install(photos=[tavel.dist_path("photos", name) for name in PHOTOS])
        install.write_text("Setting/PRIZES.INI", "[1]\nName=二等奖\nCount=1\n[2]\nName=一等奖\nCount=2\nPerDraw=2\n")
        install.write_text("Setting/OPTIONS.INI",
                           "[General]\nbolExcludeWinners=True\nbolBkMusic=False\nbolVerifiableDraw=True\n")

        app = self.start(install)
        tavel.draw_to_rest(app, install, 1)
        with open(install.path("Records", "seed.txt"), "rb") as f:
            seed = f.read()
        app.kill()  # no chance to save anything: the seed and the pool are on disk already

        app = self.start(install)
        tavel.draw_to_rest(app, install, 3)  # the grid of two
        self.assertEqual(app.close(), 0)
        with open(install.path("Records", "seed.txt"), "rb") as f:
            self.assertEqual(f.read(), seed)
        rows = tavel.read_record(install)
        self.assertEqual([r["轮次"] for r in rows], ["1", "2", "2"])
        self.assertEqual([r["参与人数"] for r in rows], ["6", "5", "5"])

        status, lines = verify(install)
        self.assertEqual(status, 0, "\n".join(lines))
        self.assertIn("第 1 轮：OK", lines)
        self.assertIn("第 2 轮：OK", lines)

        # The first winner swapped for another photo by hand.
        path = install.path("Records", "winners.csv")
        with open(path, "rb") as f:
            data = f.read()
        first = rows[0]["照片"]
        other = next(p for p in PHOTOS if p not in (r["照片"] for r in rows))
        with open(path, "wb") as f:
            f.write(data.replace((",%s," % first).encode(), (",%s," % other).encode()))
        status, lines = verify(install)
        self.assertEqual(status, 1, "\n".join(lines))
        self.assertTrue(any(line.startswith("第 1 轮：") and "中奖者不符" in line for line in lines),
                        "\n".join(lines))

    def test_five_draws_rest_on_the_decided_photos(self):
        folder = tempfile.mkdtemp(prefix="tavel-colours-")
        self.addCleanup(shutil.rmtree, folder, True)
        install = self.install(photos=solid_photos(folder))
        install.write_text("Setting/PRIZES.INI", "[1]\nName=三等奖\nCount=4\nPerDraw=4\n"
                                                 "[2]\nName=二等奖\nCount=2\n[3]\nName=一等奖\nCount=2\n")
        install.write_text("Setting/OPTIONS.INI",
                           "[General]\nbolExcludeWinners=True\nbolBkMusic=False\nbolEndMusic=False\n"
                           "bolVerifiableDraw=True\n")
        app = self.start(install)
        rows = 0
        for draw, size in enumerate((4, 1, 1, 1, 1), start=1):
            if draw == 3:
                app.kill()  # between two draws: the seed and the record are on disk already
                app = self.start(install)
            app.activate()
            rows += size
            tavel.draw_to_rest(app, install, rows)
            won = [row["照片"] for row in tavel.read_record(install)[rows - size:]]
            wrong = []

            def stage_shows_the_winners():
                # The pictures at rest may still be on their way on a slow machine (a sanitized
                # build): the stage is looked at until it settles.
                shot = app.screenshot()
                wrong.clear()
                for name, rgb in COLOURS.items():
                    share = tavel.colour_share(shot, rgb, tolerance=24)
                    if name in won and share <= 0.01:
                        wrong.append("%s won but is not on the stage" % name)
                    elif name not in won and share >= 0.005:
                        wrong.append("%s is on the stage but did not win" % name)
                return not wrong

            try:
                tavel.wait_until(stage_shows_the_winners, 15, "draw %d's winners on the stage" % draw, interval=0.5)
            except AssertionError:
                self.fail("draw %d: %s" % (draw, "; ".join(wrong)))
        self.assertEqual(app.close(), 0)
        record = tavel.read_record(install)
        self.assertEqual([r["轮次"] for r in record], ["1"] * 4 + ["2", "3", "4", "5"])
        status, lines = verify(install)
        self.assertEqual(status, 0, "\n".join(lines))
        self.assertEqual([line for line in lines if line.startswith("第")],
                         ["第 %d 轮：OK" % k for k in range(1, 6)])


if __name__ == "__main__":
    tavel.main()
