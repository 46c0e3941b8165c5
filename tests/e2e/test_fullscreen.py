"""Full-screen mode on a real X server: a double-click on the stage makes the window cover the whole
screen with nothing but the stage; Esc and a second double-click bring the window back. Once with
the window manager of the test display, once on a display without any."""

import tavel

STAGE = (30, 90, 200)  # the background picture's one colour


def stage_share(image):
    """Share of the pixels of image that show the stage's colour."""
    return tavel.colour_share(image, STAGE)


class FullScreen(tavel.TestCase):
    def start_on_stage(self):
        install = self.install()
        screen = tavel.screen_rect()
        # Larger than the screen, so that the stage shows nothing but this colour wherever it is.
        tavel.write_solid_bmp(install.path("Background", "bg.bmp"), screen.width + 64, screen.height + 64, STAGE)
        return self.start(install), screen

    def assert_covers_the_screen(self, app, screen):
        tavel.wait_until(lambda: app.geometry() == screen, 15, "the window to cover the screen")
        shot = tavel.screenshot()
        # Where the toolbar, the options panel and the status bar were, only the stage is left; a
        # strip all along each edge (the hint may show at the pointer in the middle).
        edges = {
            "top (toolbar)": (0, 0, screen.width, 120),
            "left (options panel)": (0, 0, 260, screen.height),
            "bottom (status bar)": (0, screen.height - 40, screen.width, 40),
            "right": (screen.width - 40, 0, 40, screen.height),
        }
        for name, rect in edges.items():
            self.assertGreater(stage_share(shot.crop(rect)), 0.99, "the %s edge is not the stage" % name)

    def assert_normal(self, app, expected=None):
        if expected is not None:
            tavel.wait_until(lambda: app.geometry() == expected, 15, "the window to come back to %s" % (expected,))
        # The toolbar across the top, the panel at the left, the status bar at the bottom: none of
        # them shows the stage's colour; the stage right of the panel does. They come back in
        # more than one paint: a slow machine may show the toolbar before the status bar.
        def parts(shot, g):
            return {
                "no toolbar": stage_share(shot.crop((0, 0, g.width, 90))) < 0.05,
                "no options panel": stage_share(shot.crop((0, 100, 225, g.height - 130))) < 0.05,
                "no status bar": stage_share(shot.crop((0, g.height - 17, g.width, 15))) < 0.05,
                "no stage": stage_share(shot.crop((240, 100, g.width - 250, g.height - 130))) > 0.95,
            }

        def normal():
            g = app.geometry()
            return all(parts(app.screenshot(), g).values())

        try:
            tavel.wait_until(normal, 15, "the window's controls around the stage")
        except AssertionError:
            pass  # the one that is missing is named below
        g = app.geometry()
        for what, ok in parts(app.screenshot(), g).items():
            self.assertTrue(ok, what)

    def check_round_trips(self, manager):
        app, screen = self.start_on_stage()
        if manager:
            # The window starts maximized: as wide as the screen, below the title bar.
            tavel.wait_until(lambda: app.geometry().width == screen.width, 15, "the window to be maximized")
        normal = app.geometry()
        self.assertLess(normal.width * normal.height, screen.width * screen.height)
        self.assert_normal(app)

        # Double-click on the stage, then Esc.
        app.double_click(normal.width // 2, normal.height // 2)
        self.assert_covers_the_screen(app, screen)
        app.key("Escape")
        # With a window manager, back to the maximized window it was; without one nothing puts
        # the window anywhere when it leaves, so it keeps the screen's size.
        self.assert_normal(app, normal if manager else None)
        back = app.geometry()

        # Two double-clicks on the stage.
        app.double_click(back.width // 2, back.height // 2)
        self.assert_covers_the_screen(app, screen)
        app.double_click(screen.width // 2 + 100, screen.height // 2 + 100)
        self.assert_normal(app, back)
        self.assertTrue(app.running())

        if manager:
            self.assertEqual(app.close(), 0)

    def test_with_window_manager(self):
        self.check_round_trips(manager=True)

    # A stage colour no toolbar picture or photo card has, so that the stage is found by it.
    BARE_STAGE = (200, 30, 160)

    def assert_winner_fits(self, image, what):
        """The winner, a 4:3 camera photo larger than any stage, shows whole: the part of image
        that is not the stage is one box of its proportions, centred, with the stage around."""
        box = tavel.bounding_box(image, self.BARE_STAGE)
        self.assertIsNotNone(box, "%s: no photo on the stage" % what)
        x, y, w, h = box
        self.assertAlmostEqual(w / h, 4 / 3, delta=0.02, msg="%s: the photo shows %dx%d" % (what, w, h))
        self.assertLessEqual(abs((x + w / 2) - image.width / 2), 3, "%s: not centred across" % what)
        self.assertLessEqual(abs((y + h / 2) - image.height / 2), 3, "%s: not centred down" % what)
        self.assertLess(w, image.width, "%s: the photo covers the whole stage" % what)

    def test_large_winner_through_full_screen(self):
        install = self.install(photos=[tavel.dist_path("photos", "IMG_0024.JPG")])
        screen = tavel.screen_rect()
        tavel.write_solid_bmp(install.path("Background", "bg.bmp"), screen.width + 64, screen.height + 64, self.BARE_STAGE)
        app = self.start(install)
        tavel.wait_until(lambda: app.geometry().width == screen.width, 15, "the window to be maximized")
        app.key("space")
        tavel.wait_until(lambda: tavel.colour_share(app.screenshot((300, 150, 400, 300)), self.BARE_STAGE) < 0.5, 15, "the photos to show")
        app.key("space")
        g = app.geometry()

        def window_stage():
            # The stage is the one part of the window in its colour.
            shot = app.screenshot()
            return shot.crop(tavel.bounding_box(shot, self.BARE_STAGE, of_colour=True))

        tavel.wait_until(lambda: tavel.bounding_box(window_stage(), self.BARE_STAGE) is not None, 15, "the winner")
        self.assert_winner_fits(window_stage(), "in the window")

        app.double_click(g.width - 260, g.height - 60)
        tavel.wait_until(lambda: app.geometry() == screen, 15, "the window to cover the screen")
        tavel.wait_until(lambda: self._fits(tavel.screenshot()), 15, "the winner to fit the screen")
        self.assert_winner_fits(tavel.screenshot(), "in full screen")

        app.key("Escape")
        tavel.wait_until(lambda: app.geometry() == g, 15, "the window to come back")
        tavel.wait_until(lambda: self._fits(window_stage()), 15, "the winner to fit the window again")
        self.assert_winner_fits(window_stage(), "back in the window")
        self.assertEqual(app.close(), 0)

    def _fits(self, image):
        box = tavel.bounding_box(image, self.BARE_STAGE)
        return box is not None and abs(box[2] / box[3] - 4 / 3) < 0.02

    def test_without_window_manager(self):
        tavel.use_bare_display(self)
        self.check_round_trips(manager=False)


if __name__ == "__main__":
    tavel.main()
