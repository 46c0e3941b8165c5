"""The stage window on a hall's projector: on two monitors, F6 opens the stage alone, full screen
on the projector, while the main window keeps its controls on the laptop's screen; a draw started
and stopped there flashes on both and rests on the same winner; the projector unplugged closes
the stage window and the draws go on, recorded."""

import os
import time

import tavel

STAGE = (200, 30, 160)  # the background's one colour, which no photo has
STAGE_WINDOW = "^舞台窗口$"


def signature(image, cells=4):
    """The photo in image as a few mean colours, a grid of cells x cells: the same photo shown at
    two sizes gives nearly the same, two different photos do not."""
    w, h = image.width // cells, image.height // cells
    return [image.crop((x * w, y * h, w, h)).mean() for y in range(cells) for x in range(cells)]


def alike(a, b, tolerance=14):
    return all(abs(p - q) <= tolerance for ca, cb in zip(a, b) for p, q in zip(ca, cb))


def photo_in(image):
    """The part of image that is not the stage's colour (the photo), or None."""
    box = tavel.bounding_box(image, STAGE)
    return image.crop(box) if box is not None else None


class Projector(tavel.TestCase):
    def test_stage_window_follows_the_draw_and_goes_with_its_screen(self):
        tavel.use_two_monitors(self)
        projector = tavel.SECOND_MONITOR
        photos = [tavel.dist_path("photos", "participant_%02d.jpg" % i) for i in range(1, 7)]
        install = self.install(photos=photos)
        tavel.write_solid_bmp(install.path("Background", "bg.bmp"), 2000, 1200, STAGE)
        app = self.start(install)
        tavel.wait_until(lambda: app.geometry().width == 1920, 15, "the window maximized on the laptop")

        def on_stage(shot):
            # The stage is the part in its colour (the window's controls around it, or the
            # projector's black bands); the photo is what is not in its colour on it.
            box = tavel.bounding_box(shot, STAGE, of_colour=True)
            return photo_in(shot.crop(box)) if box is not None else None

        def main_photo():
            return on_stage(app.screenshot())

        def projector_photo():
            return on_stage(tavel.screenshot(projector))

        app.key("F6")
        stage = app.wait_window(STAGE_WINDOW)
        tavel.wait_until(lambda: app.geometry(stage) == projector, 15, "the stage window on the projector")
        # Nothing but the stage there: no toolbar, no panel, no status bar; black where the
        # stage, scaled with its proportions kept, does not reach.
        shot = tavel.screenshot(projector)
        for name, rect in {"top": (0, 0, projector.width, 60), "left": (0, 0, 60, projector.height),
                           "bottom": (0, projector.height - 40, projector.width, 40)}.items():
            strip = shot.crop(rect)
            share = tavel.colour_share(strip, STAGE) + tavel.colour_share(strip, (0, 0, 0))
            self.assertGreater(share, 0.99, "the %s edge" % name)
        self.assertIn("bolStageWindow=True", install.read_lines("Setting", "OPTIONS.INI"))

        # The clicker's key in the main window: the photos flash on both screens.
        app.activate()
        app.key("Next")
        seen = []
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and len(seen) < 3:
            photo = projector_photo()
            if photo is not None and not any(alike(signature(photo), s) for s in seen):
                seen.append(signature(photo))
            time.sleep(0.05)
        self.assertGreaterEqual(len(seen), 3, "the projector does not flash the photos")
        app.key("Next")
        tavel.wait_until(lambda: len(tavel.read_record(install)) == 1, 15, "the winner on disk")
        time.sleep(0.5)

        # At rest both show the winner: the same photo, the same proportions.
        on_laptop, on_projector = main_photo(), projector_photo()
        self.assertIsNotNone(on_laptop)
        self.assertIsNotNone(on_projector)
        self.assertAlmostEqual(on_laptop.width / on_laptop.height,
                               on_projector.width / on_projector.height, delta=0.03)
        # The projector shows the laptop's stage scaled to its own screen, proportions kept.
        shot = app.screenshot()
        _, _, stage_w, stage_h = tavel.bounding_box(shot, STAGE, of_colour=True)
        scale = min(projector.width / stage_w, projector.height / stage_h)
        self.assertAlmostEqual(on_projector.width / (on_laptop.width * scale), 1, delta=0.03)
        if os.environ.get("TAVEL_E2E_SHOTS"):
            shot.save_png(os.path.join(os.environ["TAVEL_E2E_SHOTS"], "laptop.png"))
            tavel.screenshot(projector).save_png(os.path.join(os.environ["TAVEL_E2E_SHOTS"], "projector.png"))
        self.assertTrue(alike(signature(on_laptop), signature(on_projector)),
                        "the projector rests on another photo than the laptop")

        # The projector unplugged: its window goes, the draws go on here and are recorded.
        tavel._run("xrandr", "--output", "DUMMY1", "--off")
        tavel.wait_until(lambda: not app.windows(STAGE_WINDOW), 15, "the stage window to close")
        self.assertTrue(app.running())
        app.activate()
        app.key("Next")
        time.sleep(0.6)
        app.key("Next")
        tavel.wait_until(lambda: len(tavel.read_record(install)) == 2, 15, "the second winner on disk")
        # Closed by the screen, not by the operator: the next start with a projector opens it.
        self.assertIn("bolStageWindow=True", install.read_lines("Setting", "OPTIONS.INI"))
        self.assertEqual(app.close(), 0)


if __name__ == "__main__":
    tavel.main()
